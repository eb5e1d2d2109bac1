/*
 * Draws the files panel as a grid of folder entries and reports what the user did as a FilesEvent.
 * Start fixes the project folder; EnterFolder empties the list and starts a FolderLoader for the
 * new folder. Collect, on the main thread, moves the loader's entries and thumbnails into the
 * list. Replaced loaders wait in `retiring` until they finish, so entering a folder never blocks.
 * Update draws the path, a clipped grid of cells through DrawEntry and the context menu, and
 * returns the last event; `chosen` keeps the file it refers to.
 */
#include "files/Files.hpp"

#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/Themes.hpp"
#include "files/DropPayload.hpp"
#include "platform/OpenExternal.hpp"
#include "platform/Platform.hpp"

#include <SFML/Window/Mouse.hpp>
#include <imgui.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace rux {

namespace {
// Picture side at menu scale 1; Update multiplies it by menuScale, so 1.5 gives 96 pixels.
constexpr float c_entrySide = 64.f;

// `name` cut with "..." to fit `width` pixels.
std::string FitName(const std::string& name, float width) {
    if (ImGui::CalcTextSize(name.c_str()).x <= width)
        return name;
    // Drops one byte at a time until the name plus "..." fits; the result is just "..." when not
    // even one character fits.
    std::string cut = name;
    while (!cut.empty() && ImGui::CalcTextSize((cut + "...").c_str()).x > width)
        cut.pop_back();
    // Never split a UTF-8 sequence.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
        cut.pop_back();
    // With trailing continuation bytes gone, a lead byte left at the end would start a broken
    // sequence; so a final multi-byte character such as é (C3 A9) is dropped whole.
    if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0)
        cut.pop_back();
    return cut + "...";
}
} // namespace

// Stops every loader, the current one and the retiring ones, waiting for each.
Files::~Files() { StopThread(); }

// An empty parent means the relative folder "Projects", so name "Demo" opens "Projects/Demo".
void Files::Start(const fs::path& parent, const std::string& name, bool images) {
    project = (parent.empty() ? fs::path("Projects") : parent) / name;
    showImages = images;
    EnterFolder(project);
}

void Files::EnterFolder(const fs::path& folder) {
    current = folder;
    list.clear();  // entries of another folder must not be picked meanwhile
    CreateAllSprites();
}

// Blocking: unlike CreateAllSprites, it waits for every loader to end before returning.
void Files::StopThread() {
    if (loader)
        retiring.push_back(std::move(loader));
    for (auto& old : retiring)
        old->RequestStop();  // all at once, so the waits overlap
    for (auto& old : retiring)
        old->Stop();
    retiring.clear();
}

// The old loader is only asked to stop and kept in `retiring`; Collect drops it once it reports
// finished, so the main thread does not wait here.
void Files::CreateAllSprites() {
    if (loader) {
        loader->RequestStop();
        retiring.push_back(std::move(loader));
    }
    // With no folder there is no loader, and the list stays empty.
    if (current.empty())
        return;
    // Queried once and cached; the job carries it to the loader.
    if (maxTextureSize == 0)
        maxTextureSize = sf::Texture::getMaximumSize();
    loader = std::make_unique<FolderLoader>(FolderLoader::Job{current, showImages, cacheFolder, maxTextureSize});
}

void Files::Collect() {
    // Joined here, on the main thread, once they have ended; what they made is dropped.
    retiring.erase(std::remove_if(retiring.begin(), retiring.end(),
                                  [](const std::unique_ptr<FolderLoader>& old) { return old->finished(); }),
                   retiring.end());
    if (!loader)
        return;
    // A fresh listing replaces the list wholesale, so thumbnail indexes refer to this list.
    if (auto listed = loader->TakeEntries()) {
        list.clear();
        for (FolderEntry& entry : *listed) {
            list.emplace_back();
            list.back().kind = entry.kind;
            list.back().name = std::move(entry.name);
        }
    }
    for (ThumbnailResult& result : loader->TakeThumbnails()) {
        // An index past the list is skipped, so a result cannot write outside it.
        if (result.entry >= list.size())
            continue;
        auto texture = std::make_unique<sf::Texture>();
        // An image that fails to upload leaves the entry showing its icon.
        if (texture->loadFromImage(result.image))
            list[result.entry].thumbnail = std::move(texture);
    }
    // Once everything is taken, the loader is joined and dropped; Collect then returns early until
    // a new folder is entered.
    if (loader->drained()) {
        loader->Stop();
        loader.reset();
    }
}

FilesEvent Files::ContextMenu() {
    FilesEvent event;
    // Opens only over empty space, so a right-click on an entry is left to DrawEntry.
    if (!ImGui::BeginPopupContextWindow("RightClick", ImGuiPopupFlags_MouseButtonRight | ImGuiPopupFlags_NoOpenOverItems))
        return event;
    const LL& ll = LL::get();
    if (ImGui::MenuItem(ll.lookup("Refresh").c_str()))
        Refresh();
    if (ImGui::MenuItem(ll.lookup("New folder").c_str()))
        event.kind = FilesEvent::Kind::NewFolder;
    // Turning images on reloads only when an image entry lacks a thumbnail; turning them off just
    // hides thumbnails when entries are drawn.
    if (ImGui::MenuItem(ll.lookup("Show images").c_str(), nullptr, showImages)) {
        showImages = !showImages;
        const bool missing = std::any_of(list.begin(), list.end(), [](const Entry& e) {
            return e.kind.type == FileType::Image && !e.thumbnail;
        });
        if (showImages && missing)
            Refresh();
    }
    if (ImGui::MenuItem(ll.lookup("Reveal folder").c_str())) {
        std::string error;
        // The path is made absolute first; a failure becomes a Failed event carrying the error
        // text.
        if (!platform::OpenExternal(fs::absolute(current).string(), &error))
            event = {FilesEvent::Kind::Failed, "Cannot reveal " + current.string() + ": " + error};
    }
    ImGui::EndPopup();
    return event;
}

FilesEvent Files::DrawEntry(const InputEvent& input, std::size_t index, float side, ImVec2 cell) {
    FilesEvent event;
    Entry& entry = list[index];
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Only a file that is the chosen one in this folder is highlighted; folders never are.
    const bool isChosen = entry.kind.type != FileType::Folder && chosen.folder == current && chosen.name == entry.name;
    // The index makes the "##entry" ID unique per cell.
    ImGui::PushID(static_cast<int>(index));
    ImGui::Selectable("##entry", isChosen, ImGuiSelectableFlags_AllowDoubleClick, cell);
    const bool hovered = ImGui::IsItemHovered();
    const ChosenFile picked{current, entry.name, entry.kind.type};

    // The dragged path is relative to the project and uses '/' separators; folders cannot be
    // dragged.
    if (entry.kind.type != FileType::Folder && ImGui::BeginDragDropSource()) {
        const fs::path relative = (current / entry.name).lexically_relative(project);
        const std::string payload = EncodeCreateObj({entry.kind.type, relative.generic_string()});
        ImGui::SetDragDropPayload(c_createObjPayload, payload.data(), payload.size());
        ImGui::TextUnformatted(entry.name.c_str());
        ImGui::EndDragDropSource();
    }
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        if (entry.kind.type == FileType::Folder) {
            // EnterFolder clears the list, so `entry` no longer exists: the ID is popped first and
            // nothing after this touches it.
            ImGui::PopID();
            EnterFolder(current / entry.name);
            return event;
        }
        chosen = picked;
        event.kind = FilesEvent::Kind::Open;
    }
    // Right release comes from the frame's input; files handled as Text, unknown extensions
    // included, offer no Delete.
    if (hovered && input.mouseReleased[sf::Mouse::Right] && entry.kind.type != FileType::Folder &&
        entry.kind.type != FileType::Text) {
        chosen = picked;
        event.kind = FilesEvent::Kind::Delete;
    }

    // The picture and the name over the selectable; the name cut to the cell's width once.
    if (entry.shortWidth != cell.x) {
        entry.shortName = FitName(entry.name, cell.x);
        entry.shortWidth = cell.x;
    }
    if (hovered && entry.shortName != entry.name)
        ImGui::SetTooltip("%s", entry.name.c_str());
    // Centres the picture: cell.x 72 and side 64 put it 4 pixels in.
    ImGui::SetCursorScreenPos({start.x + (cell.x - side) / 2, start.y});
    const sf::Color tint = hovered ? platform::ToColor(HoverTint(ImGui::IsMouseDown(ImGuiMouseButton_Left)))
                                   : sf::Color::White;
    // Thumbnail when images are shown and one loaded, else the icon sheet cell; with no icon sheet
    // nothing is drawn.
    if (showImages && entry.thumbnail)
        platform::Image(*entry.thumbnail, {side, side}, tint);
    else if (icons)
        platform::Image(*icons, {side, side}, sf::FloatRect(IconRect(entry.kind.icon)), tint);
    // The name is centred under the picture, FramePadding.y below it.
    ImGui::SetCursorScreenPos({start.x + (cell.x - ImGui::CalcTextSize(entry.shortName.c_str()).x) / 2,
                               start.y + side + style.FramePadding.y});
    ImGui::TextUnformatted(entry.shortName.c_str());
    ImGui::SetCursorScreenPos(start);
    // The cursor goes back to the cell's corner and a Dummy covers the cell, so the next SameLine
    // places the neighbour after it.
    ImGui::Dummy(cell);
    ImGui::PopID();
    return event;
}

FilesEvent Files::Update(const InputEvent& input, float menuScale) {
    FilesEvent event;
    if (!started())
        return event;
    // The back arrow appears only below the project folder, never at it.
    const bool below = current != project && !current.lexically_relative(project).empty();
    if (below) {
        if (ImGui::ArrowButton("##Back", ImGuiDir_Left))
            EnterFolder(current.parent_path());
        ImGui::SameLine();
    }
    // Shown from the project's own name on: project "Projects/Demo" and current
    // "Projects/Demo/Sprites" show "Demo/Sprites".
    const fs::path shown = current.lexically_relative(project.parent_path());
    ImGui::TextUnformatted(shown.generic_string().c_str());

    ImGui::BeginChild("Scrolling");
    const ImGuiStyle& style = ImGui::GetStyle();
    const float side = c_entrySide * menuScale;
    const ImVec2 cell(side + 2 * style.FramePadding.x, side + ImGui::GetTextLineHeightWithSpacing() + style.FramePadding.y);
    // With 300 pixels free, cells 72 wide and spacing 8: (300 + 8) / (72 + 8) = 3.85, so 3 per
    // row; never fewer than 1.
    const std::size_t perRow = static_cast<std::size_t>(
        std::max(1.f, (ImGui::GetContentRegionAvail().x + style.ItemSpacing.x) / (cell.x + style.ItemSpacing.x)));
    // Only the rows in sight are drawn: a folder may hold thousands of files.
    ImGuiListClipper clipper;
    // Rows round up: 10 entries at 3 per row make 4 rows, each as tall as a cell plus spacing.
    clipper.Begin(static_cast<int>((list.size() + perRow - 1) / perRow), cell.y + style.ItemSpacing.y);
    while (clipper.Step())
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
            // Entering a folder empties the list: the rest of the old one is not drawn.
            for (std::size_t i = static_cast<std::size_t>(row) * perRow;
                 i < list.size() && i < static_cast<std::size_t>(row + 1) * perRow; ++i) {
                // Every entry but the first of a row goes beside the previous one.
                if (i % perRow != 0)
                    ImGui::SameLine();
                const FilesEvent entryEvent = DrawEntry(input, i, side, cell);
                // A later entry's event replaces an earlier one.
                if (entryEvent.kind != FilesEvent::Kind::None)
                    event = entryEvent;
            }
    const FilesEvent menuEvent = ContextMenu();
    // A menu event replaces any entry event of this frame.
    if (menuEvent.kind != FilesEvent::Kind::None)
        event = menuEvent;
    // A right press over an unfocused panel focuses it, so its release acts here.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && !ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) &&
        ImGui::IsMouseDown(ImGuiMouseButton_Right))
        ImGui::SetWindowFocus();
    ImGui::EndChild();
    return event;
}

} // namespace rux
