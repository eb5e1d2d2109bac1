// Importing a package into the open project: the chosen files are written, then the project is
// read again, and nothing may keep pointing into the level as it was.
#include "app/project/ProjectFiles.hpp"
#include "package/PackageReader.hpp"
#include "package/PackageSelection.hpp"
#include "package/PackageWriter.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using rux::ObjectType;

TEST(PackageImport, ReloadForgetsSelectionReferenceClipboardAndHistory) {
    const fs::path root = fs::absolute("import_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path source = root / "L" / "Source";
    const fs::path open = root / "L" / "Open";
    fs::create_directories(source);
    fs::create_directories(open);

    // The package: a level with one sprite "Imported".
    {
        rux::Level level;
        ASSERT_TRUE(rux::Scene::AddObjectNoTexturesToLevel(level, "Imported", ObjectType::Sprite));
        ASSERT_TRUE(level.saveToFile(root / "L" / "Source.rux"));
    }
    rux::PackageStorage storage;
    rux::PrepareSaveSelection(storage, source);
    ASSERT_TRUE(rux::WritePackage(root / "in.rpk", rux::SelectedFiles(storage), source).created);

    // The open project with edits that leave traces everywhere.
    rux::UndoSystem undo;
    rux::Level reference;
    rux::Scene scene{undo, reference};
    ASSERT_TRUE(rux::LoadProjectInto(scene, open, "unreadable").loaded);
    ASSERT_TRUE(scene.AddObjectNoTextures("Old", ObjectType::Sprite));
    scene.SelectObject("Old");
    scene.CopySelectedObjectsToClipboard();
    ASSERT_GT(undo.getUndoStepCount(), 0);

    // What the import dialog does with the level file ticked.
    rux::PackageStorage chosen;
    rux::PrepareImportSelection(chosen, rux::ListPackage(root / "in.rpk"), open);
    rux::SetFileSelected(chosen, root / "L" / "Open.rux", true, false);
    const rux::UnpackReport report = rux::UnpackPackage(root / "in.rpk", open, [&](const fs::path& target) {
        return chosen.selection.at(target).selected;
    });
    ASSERT_TRUE(report.ok());
    ASSERT_TRUE(rux::LoadProjectInto(scene, open, "unreadable").loaded);

    EXPECT_TRUE(scene.level.objects.count("Imported"));
    EXPECT_FALSE(scene.level.objects.count("Old"));
    EXPECT_TRUE(scene.state.selection.empty());
    EXPECT_TRUE(scene.state.clipboard.empty());
    EXPECT_EQ(undo.getUndoStepCount(), 0);
    EXPECT_FALSE(reference.objects.count("Old"));
    EXPECT_TRUE(reference.objects.count("Imported"));
    fs::remove_all(root);
}
