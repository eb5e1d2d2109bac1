// The built-in example "Res/Ex_Def.rpk": it unpacks into a fresh project that opens without a
// complaint, holds one object of most kinds, and is already in the form a save writes.
#include "app/project/ProjectFiles.hpp"
#include "package/PackageReader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using rux::ObjectType;

TEST(ExampleProject, UnpacksAndOpensCleanly) {
    const fs::path root = fs::absolute("example_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path folder = root / "Projects" / "Mine";
    const rux::UnpackReport unpacked = rux::UnpackPackage(fs::path(RUX_BUILD_DIR) / "Res" / "Ex_Def.rpk", folder);
    ASSERT_TRUE(unpacked.ok()) << unpacked.error;

    rux::UndoSystem undo;
    rux::Level reference;
    rux::Scene scene{undo, reference};
    const rux::LoadOutcome outcome = rux::LoadProjectInto(scene, folder, "unreadable");
    EXPECT_TRUE(outcome.loaded) << outcome.error;
    EXPECT_FALSE(outcome.missingAssets);
    EXPECT_FALSE(outcome.upgrade);

    std::set<ObjectType> kinds;
    for (const auto& [name, object] : scene.level.objects)
        kinds.insert(object.type);
    for (ObjectType kind : {ObjectType::Sprite, ObjectType::TileMap, ObjectType::ParticleSystem, ObjectType::Text,
                            ObjectType::VertexObject, ObjectType::PointLight})
        EXPECT_TRUE(kinds.count(kind)) << static_cast<int>(kind);

    // A shader with a uniform the example sets, and particles chained by an event.
    bool shaded = false;
    for (const auto& [name, object] : scene.level.objects)
        if (object.fragmentShader && object.fragmentShader->uniforms &&
            !object.fragmentShader->uniforms->names.empty() && !object.fragmentUniformData.empty())
            shaded = true;
    EXPECT_TRUE(shaded);
    bool linked = false;
    for (const auto& [name, object] : scene.level.objects)
        if (object.particleSystem)
            for (const rux::ParticleSystem* target : object.particleSystem->eventTargets)
                linked = linked || target != nullptr;
    EXPECT_TRUE(linked);

    // Opening and closing it again asks nothing: the level reads back to its own bytes.
    std::string image;
    scene.getSceneSave(image);
    std::ifstream in(rux::ProjectPaths::Of(folder).levelFile(), std::ios::binary);
    EXPECT_EQ(image, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    fs::remove_all(root);
}
