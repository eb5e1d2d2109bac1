#pragma once
// A modal dialog as an object: it owns what it edits while it is open. A DialogQueue shows the
// last one as a modal window on top of everything; a dialog closes itself, and the queue drops
// it once its frame is drawn.
#include "editor/PopUpState.hpp"
#include "platform/InputEvent.hpp"

#include <SFML/System/Vector2.hpp>

#include <memory>
#include <vector>

namespace rux {

class Dialog {
public:
    explicit Dialog(PopUpState kind) : kind_(kind) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Which dialog this is; its title is "PopUpTitle[]" at this value.
    PopUpState kind() const { return kind_; }
    // Its size on a display of `display` pixels at menu scale `scale`; by default the size of
    // its kind.
    virtual sf::Vector2f size(float scale, sf::Vector2f display) const;
    // Draws the body inside the open window.
    virtual void draw() = 0;
    // A modal dialog blocks the rest of the window; one that is not leaves the panels usable
    // (a file can be dragged from the files panel onto it) and closes with its title bar's button.
    virtual bool modal() const { return true; }

    // Ends the dialog: its window closes now (when drawing), the queue drops it after the frame.
    void close();
    bool closed() const { return closed_; }
    // Centre the window on its next frame again (a new screen of another size).
    void recentre() { centred_ = false; }

protected:
    // The keys and buttons of the frame being drawn, as the queue hands them over.
    const InputEvent& input() const;

private:
    friend class DialogQueue;
    const InputEvent* input_ = nullptr;
    PopUpState kind_;
    bool closed_ = false;
    bool centred_ = false;
    bool drawing_ = false;
};

// The size of a dialog of `kind` at menu scale 1.
sf::Vector2f DialogBaseSize(PopUpState kind);

class DialogQueue {
public:
    // Puts `dialog` on top and returns it.
    Dialog& push(std::unique_ptr<Dialog> dialog);
    // Makes a dialog of type D from `args` and puts it on top.
    template <class D, class... Args> D& open(Args&&... args) {
        return static_cast<D&>(push(std::make_unique<D>(std::forward<Args>(args)...)));
    }
    // Whether a dialog of `kind` is queued and not closed.
    bool has(PopUpState kind) const;
    // Whether no dialog is queued (closed ones do not count).
    bool empty() const;
    // The dialog on top that is not closed; null when there is none.
    Dialog* top() const;
    // The kind of top(); PopUpStateCount when the queue is empty.
    PopUpState topKind() const;
    // The dialog drawing now; null between frames.
    Dialog* current() const { return current_; }
    // Closes the dialog drawing now, or the top one between frames.
    void closeCurrent();
    // Closes every queued dialog of `kind`.
    void remove(PopUpState kind);
    // Draws the top dialog at menu scale `scale` for the frame `input` describes, then drops
    // closed dialogs.
    void draw(float scale, const InputEvent& input);
    // Changes with every dialog that is queued or dropped, so a frame loop notices both.
    unsigned revision() const { return revision_; }

private:
    void dropClosed();
    std::vector<std::unique_ptr<Dialog>> queue_;
    Dialog* current_ = nullptr;
    unsigned revision_ = 0;
};

} // namespace rux
