/*
 * Backs path text fields with Tab completion and image drops. Completion splits the text at its
 * last "/", lists the parent folder and appends what every entry starting with the typed part has
 * in common. InputPath records each image field's rectangle, string and frame number in a
 * file-level list; DropOnImageField looks there for a rectangle from the current frame count
 * containing the drop point and writes the file's path into that field.
 */
#include "app/kit/PathInput.hpp"

#include "files/DropPayload.hpp"
#include "files/FileType.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

std::string CompletionSuffix(std::string_view typed, const std::vector<std::string>& names) {
    const std::string* first = nullptr;
    std::size_t shared = 0;  // length of the beginning every match so far has in common
    for (const std::string& name : names) {
        if (name.size() < typed.size() || name.compare(0, typed.size(), typed) != 0)
            continue;
        if (!first) {
            first = &name;
            // The first match starts with its whole length shared, and each later match cuts that
            // to where they differ: typed "ma" with "main.cpp" and "map.txt" gives 8, then 2, so
            // nothing is added; "main.cpp" alone adds "in.cpp".
            shared = name.size();
            continue;
        }
        const auto diff = std::mismatch(first->begin(), first->begin() + static_cast<std::ptrdiff_t>(shared),
                                        name.begin(), name.end());
        shared = static_cast<std::size_t>(diff.first - first->begin());
    }
    if (!first)
        return {};
    return first->substr(typed.size(), shared - typed.size());
}

std::string CompletePath(const std::string& text) {
    const std::size_t slash = text.rfind('/');
    // "src/ap" gives parent "src" and typed "ap"; "/us" gives "/" and "us"; "notes" gives "." and
    // "notes".
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    const std::string typed = slash == std::string::npos ? text : text.substr(slash + 1);
    std::error_code ec;
    // The error_code overloads keep file-system failures from throwing; an unreadable folder
    // leaves the text as it is.
    if (!fs::is_directory(parent, ec))
        return text;
    std::vector<std::string> names;
    // An error during listing ends the loop, and completion uses the names read so far.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return text + CompletionSuffix(typed, names);
}

namespace {
int CompleteOnTab(ImGuiInputTextCallbackData* data) {
    // Only the Tab completion event is handled.
    if (data->EventFlag != ImGuiInputTextFlags_CallbackCompletion)
        return 0;
    const std::string text(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    const std::string completed = CompletePath(text);
    if (completed.size() > text.size()) {
        // Only the new characters are appended; the cursor moves after them and any selection is
        // cleared.
        data->InsertChars(data->BufTextLen, completed.c_str() + text.size());
        data->CursorPos = data->BufTextLen;
        data->SelectionStart = data->SelectionEnd = data->CursorPos;
    }
    return 0;
}
} // namespace

namespace {

// The image fields drawn in the last frame, for drops from the desktop, which arrive before
// the next frame draws them again.
struct ImageField {
    ImVec2 min, max;
    std::string* path = nullptr;
    int frame = 0;
};
std::vector<ImageField> s_imageFields;

bool IsImage(const std::string& file) {
    // Decided from the file name alone.
    return EntryKindOf(fs::path(file).filename().string(), false).type == FileType::Image;
}

} // namespace

bool InputPath(const char* label, std::string& path, const fs::path* imageFolder) {
    bool changed = ImGui::InputText(label, &path, ImGuiInputTextFlags_CallbackCompletion, CompleteOnTab);
    if (!imageFolder)
        return changed;
    const int frame = ImGui::GetFrameCount();
    // The first field drawn in a frame drops all entries from earlier frames.
    std::erase_if(s_imageFields, [frame](const ImageField& f) { return f.frame != frame; });
    // Stores the address of the caller's string, which must outlive the entry while it matches the
    // frame count.
    s_imageFields.push_back({ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), &path, frame});
    if (ImGui::BeginDragDropTarget()) {
        // Only images are taken: anything else dragged over the field is not even highlighted.
        const ImGuiPayload* peek = ImGui::GetDragDropPayload();
        const auto drop = peek && peek->IsDataType(c_createObjPayload)
                              ? DecodeCreateObj(peek->Data, static_cast<std::size_t>(peek->DataSize))
                              : std::nullopt;
        if (drop && drop->type == FileType::Image && ImGui::AcceptDragDropPayload(c_createObjPayload)) {
            // The dragged path is taken as relative and joined to the given folder.
            path = (*imageFolder / fs::path(drop->path)).string();
            changed = true;
        }
        ImGui::EndDragDropTarget();
    }
    return changed;
}

bool DropOnImageField(float x, float y, const std::string& file) {
    // Without an ImGui context no field can have been drawn.
    if (!ImGui::GetCurrentContext() || !IsImage(file))
        return false;
    for (const ImageField& f : s_imageFields)
        if (f.frame == ImGui::GetFrameCount() && x >= f.min.x && x < f.max.x && y >= f.min.y && y < f.max.y) {
            *f.path = file;
            return true;
        }
    return false;
}

} // namespace rux
