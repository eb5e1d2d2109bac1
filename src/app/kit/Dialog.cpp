/*
 * Sizes dialogs by kind and runs the queue that shows one dialog at a time. The queue owns each
 * dialog through a unique_ptr, and top() is the newest one not yet closed, so closing only marks a
 * dialog. draw() opens the top dialog's window, hands it the frame's input and makes it current_
 * while its draw() runs, then erases every closed dialog. revision_ changes on each push, close
 * and erasure.
 */
#include "app/kit/Dialog.hpp"

#include "env/LL.hpp"

#include <imgui.h>

#include <algorithm>

namespace rux {

namespace {
// One flag set for popups and plain windows: fixed size, no scrollbar or collapse, and nothing
// saved to ImGui's settings file.
constexpr ImGuiWindowFlags c_modalFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
} // namespace

// Kinds that share a case share a size; any kind not listed gets 400 × 200.
sf::Vector2f DialogBaseSize(PopUpState kind) {
    switch (kind) {
    case Settings: return {550, 455};
    case About: return {630, 360};
    case Changelog:
    // 530 × 420 scaled by 1.3, that is 689 × 546.
    case FuturePlans: return {530 * 1.3f, 420 * 1.3f};
    case GraphicsInfo: return {530, 350};
    case ExitPrompt: return {380, 120};
    case CloseCodeEditor: return {420, 130};
    case SaveCodeAs: return {530, 150};
    case ErrorMessage: return {600, 400};
    case OpenFailed: return {440, 120};
    case UpgradeProject: return {530, 170};
    case MissingAssets: return {400, 220};
    case AddItem: return {530, 210};
    case LoadAsset: return {530, 180};
    case CannotOpen: return {330, 100};
    case ExportAsset:
    case ImportTileMap: return {430, 120};
    case ImportMap:
    case ExportMap: return {480, 120};
    case AddExtItem: return {530, 140};
    case CopyFiles:
    case NewFolder: return {530, 150};
    case Find: return {530, 250};
    case ExportProgress: return {440, 100};
    case PopUpState::SavePackage:
    case ImportPackage: return {650, 500};
    case DeleteFile: return {380, 120};
    case UpdateAvailable: return {450, 200};
    case NoUpdate: return {400, 120};
    case RecoverChanges: return {460, 150};
    default: return {400, 200};
    }
}

sf::Vector2f Dialog::size(float scale, sf::Vector2f) const {
    return DialogBaseSize(kind_) * scale;
}

const InputEvent& Dialog::input() const {
    // Outside a frame input_ is null, so callers get this empty event rather than a null
    // dereference.
    static const InputEvent none;
    return input_ ? *input_ : none;
}

void Dialog::close() {
    // CloseCurrentPopup only works between BeginPopupModal and EndPopup, so it is called only
    // while this modal is drawing; otherwise the flag alone hides it from top() from now on.
    if (drawing_ && !closed_ && modal())
        ImGui::CloseCurrentPopup();
    closed_ = true;
}

Dialog& DialogQueue::push(std::unique_ptr<Dialog> dialog) {
    ++revision_;
    queue_.push_back(std::move(dialog));
    // The dialog lives in its own heap allocation, so this reference survives later pushes that
    // grow the vector, until dropClosed erases it.
    return *queue_.back();
}

bool DialogQueue::has(PopUpState kind) const {
    return std::any_of(queue_.begin(), queue_.end(), [kind](const auto& d) { return !d->closed_ && d->kind_ == kind; });
}

bool DialogQueue::empty() const {
    return top() == nullptr;
}

Dialog* DialogQueue::top() const {
    // Searched from the back, as the newest dialog not yet closed is the one shown.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (!(*it)->closed_)
            return it->get();
    return nullptr;
}

PopUpState DialogQueue::topKind() const {
    const Dialog* dialog = top();
    return dialog ? dialog->kind_ : PopUpStateCount;
}

void DialogQueue::remove(PopUpState kind) {
    // Only marked: the dialog may be the one drawing now; draw() drops it after its frame.
    for (const auto& dialog : queue_)
        if (dialog->kind_ == kind && !dialog->closed_) {
            dialog->close();
            ++revision_;
        }
}

void DialogQueue::closeCurrent() {
    // Inside a frame this is the dialog drawing now, even if it pushed a newer one; between frames
    // it is the top one.
    if (Dialog* dialog = current_ ? current_ : top()) {
        // revision_ changes only when something is actually closed.
        if (!dialog->closed_)
            ++revision_;
        dialog->close();
    }
}

void DialogQueue::dropClosed() {
    // remove_if keeps open dialogs in order; [A, B closed, C] becomes [A, C].
    const auto end = std::remove_if(queue_.begin(), queue_.end(), [](const auto& d) { return d->closed_; });
    if (end != queue_.end()) {
        queue_.erase(end, queue_.end());
        ++revision_;
    }
}

void DialogQueue::draw(float scale, const InputEvent& input) {
    Dialog* dialog = top();
    if (!dialog)
        return;
    // The title is looked up from the kind and also serves as the ImGui ID of the window or popup.
    const std::string title = LL::get().ind("PopUpTitle[]", static_cast<int>(dialog->kind_));
    // A modal must be opened before BeginPopupModal can show it; the check avoids reopening it
    // every frame.
    if (dialog->modal() && !ImGui::IsPopupOpen(title.c_str()))
        ImGui::OpenPopup(title.c_str());
    // Sized and centred before it begins, so its first frame is already in place.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const sf::Vector2f size = dialog->size(scale, {display.x, display.y});
    ImGui::SetNextWindowSize({size.x, size.y});
    if (!dialog->centred_) {
        // Centred once: a 530 × 150 dialog at scale 1 on a 1920 × 1080 display goes to (695, 465);
        // later frames leave the position alone.
        ImGui::SetNextWindowPos({display.x / 2 - size.x / 2, display.y / 2 - size.y / 2});
        if (!dialog->modal())
            ImGui::SetNextWindowFocus();  // it opens in front of the panels
    }
    dialog->centred_ = true;
    bool open = true;
    // Passing &open gives a non-modal window a close button in its title bar.
    if (dialog->modal() ? !ImGui::BeginPopupModal(title.c_str(), nullptr, c_modalFlags)
                        : !ImGui::Begin(title.c_str(), &open, c_modalFlags)) {
        // ImGui needs End after every Begin even when Begin returns false, while EndPopup follows
        // only a successful BeginPopupModal.
        if (!dialog->modal())
            ImGui::End();
        return;
    }
    // Dialogs pushed meanwhile live in their own allocations: `dialog` stays valid.
    dialog->drawing_ = true;
    dialog->input_ = &input;
    current_ = dialog;
    dialog->draw();
    current_ = nullptr;
    dialog->input_ = nullptr;
    dialog->drawing_ = false;
    if (dialog->modal()) {
        ImGui::EndPopup();
    } else {
        ImGui::End();
        if (!open)
            dialog->close();
    }
    // One that goes back under another is centred again when it comes back on top.
    if (top() != dialog)
        dialog->centred_ = false;
    // Erasure waits until End or EndPopup, so a dialog that closed itself is not destroyed during
    // its own draw().
    dropClosed();
}

} // namespace rux
