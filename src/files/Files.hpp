#pragma once
// The "Files" window: a browser of the project folder. Folders and files are shown as icons
// from the icon sheet, images as thumbnails; the user walks the folders, drags files onto the
// main view ("createobj") and picks files for the dialogs. Entries and thumbnails are gathered
// by a FolderLoader on its own thread; the textures are made here, on the main thread.
#include "env/UserDirs.hpp"
#include "files/ChosenFile.hpp"
#include "files/FolderLoader.hpp"
#include "platform/InputEvent.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <imgui.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rux {

// What the user asked of the panel in a frame that the panel does not do itself.
struct FilesEvent {
    enum class Kind {
        None,
        Open,       // a file was double-clicked: act on `chosen` by its type
        Delete,     // the right button was released over a file: offer to delete `chosen`
        NewFolder,  // "New folder" in the context menu
        Failed,     // something the panel did failed; `message` says what
    };
    Kind kind = Kind::None;
    std::string message;
};

class Files {
public:
    Files() = default;
    // Stops the loader and waits for it.
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // The icon sheet "Res/FileIcons.png"; entries keep their place empty without it.
    void SetIcons(const sf::Texture* sheet) { icons = sheet; }
    // Shows project folder L/N (parent L, or "Projects" when empty; name N) from its top;
    // images as thumbnails while `showImages` is on.
    void Start(const std::filesystem::path& parent, const std::string& name, bool showImages);
    // (Re)starts the loader for the current folder. The loader before it is asked to stop and
    // is joined once it has ended, so leaving a folder never waits for a large image.
    void CreateAllSprites();
    void Refresh() { CreateAllSprites(); }
    // Asks every loader to stop and waits until they have ended.
    void StopThread();
    // A loader is running or its results wait to be collected: frames must keep coming.
    bool loading() const { return loader != nullptr || !retiring.empty(); }
    // Takes over what the loader finished (the entry list, thumbnails); once per frame.
    void Collect();
    // Draws the panel into the current window for the frame `input` describes.
    FilesEvent Update(const InputEvent& input, float menuScale);

    bool started() const { return !project.empty(); }
    const std::filesystem::path& projectFolder() const { return project; }
    const std::filesystem::path& currentFolder() const { return current; }
    // Goes to `folder` (inside the project) and starts loading it.
    void EnterFolder(const std::filesystem::path& folder);

    struct Entry {
        EntryKind kind;
        std::string name;
        std::unique_ptr<sf::Texture> thumbnail;
        std::string shortName;    // the name as it fits under the picture
        float shortWidth = -1.f;  // the width it was fitted to
    };
    const std::vector<Entry>& entries() const { return list; }

    // The file picked last (Open and Delete events, drags).
    ChosenFile chosen;
    bool showImages = true;
    // Where thumbnails are cached (the cache folder start-up chose).
    std::filesystem::path cacheFolder = ActiveUserDirs().thumbnails();
    // Images with a larger side get no thumbnail; 0 asks the graphics driver on first use.
    unsigned maxTextureSize = 0;

private:
    FilesEvent ContextMenu();
    FilesEvent DrawEntry(const InputEvent& input, std::size_t index, float side, ImVec2 cell);

    const sf::Texture* icons = nullptr;
    std::filesystem::path project;
    std::filesystem::path current;
    std::vector<Entry> list;
    std::unique_ptr<FolderLoader> loader;
    // Loaders of folders left behind, asked to stop, joined by Collect once they have ended.
    std::vector<std::unique_ptr<FolderLoader>> retiring;
};

} // namespace rux
