#pragma once
// The 27 remappable keyboard shortcuts. A code packs the key (bits 0..15, 0xFFFF = none)
// and the modifiers (bit 20 System, 21 Ctrl, 22 Alt, 23 Shift).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rux {

class InputEvent;

enum class ActionShortcut : std::uint8_t {
    CenterCamera,
    ToggleGrid,
    ToggleShaderAnimation,
    ToggleParticleUpdate,
    Duplicate,
    Delete,
    NewLevel,
    Save,
    OpenSettings,
    AddItem,
    Fullscreen,
    ToggleVisibility,
    About,
    Undo,
    Find,
    Copy,
    Paste,
    SelectAll,
    ZoomIn,
    ZoomOut,
    Cut,
    Replace,
    Redo, // after the older actions, so stored settings keep their meaning
    // The tile brush in tile edit mode, on the keys other tile editors use.
    FlipBrushHorizontally,
    FlipBrushVertically,
    TurnBrushClockwise,
    TurnBrushCounterClockwise,
    // The selection onto the layer last chosen in the Layers window.
    MoveSelectionToLayer,
};

class Shortcuts {
public:
    static constexpr std::size_t c_count = 28;
    static constexpr std::uint32_t c_noKey = 0xFFFF;
    static constexpr std::uint32_t c_keyMask = 0xFFFF;
    static constexpr std::uint32_t c_system = 1u << 20;
    static constexpr std::uint32_t c_ctrl = 1u << 21;
    static constexpr std::uint32_t c_alt = 1u << 22;
    static constexpr std::uint32_t c_shift = 1u << 23;
    static constexpr std::uint32_t c_modifierMask = c_system | c_ctrl | c_alt | c_shift;

    // The shared table, filled with the defaults on first use.
    static Shortcuts& get();

    // fill: start with the defaults. An unfilled object holds no codes of its own and acts
    // on the shared table.
    explicit Shortcuts(bool fill);

    // The action's key went down in the frame `input` describes, carrying exactly its
    // modifiers, and no text field has keyboard focus. Redo also answers Ctrl + Shift + Z while
    // Undo is on Ctrl + Z.
    bool pressed(ActionShortcut action, const InputEvent& input) const;

    // "Ctrl + S"; empty for an action without shortcut.
    std::string getName(ActionShortcut action) const;
    static std::string getCodeName(std::uint32_t code);
    static std::string getKeyName(int key);

    // Sets the action's code from the keys of the frame `input` describes; the highest
    // non-modifier key wins.
    void captureShortcut(ActionShortcut action, const InputEvent& input);

    std::uint32_t code(ActionShortcut action) const;
    // Refuses (false, code unchanged) a key part outside 0..100 that is not 0xFFFF; bits
    // other than the key and the four modifiers are dropped.
    bool setCode(ActionShortcut action, std::uint32_t code);
    void clear(ActionShortcut action) { setCode(action, c_noKey); }

    static std::uint32_t defaultCode(ActionShortcut action);
    static bool isValidCode(std::uint32_t code);
    static constexpr std::uint32_t Pack(int key, std::uint32_t modifiers = 0) {
        return (static_cast<std::uint32_t>(key) & c_keyMask) | (modifiers & c_modifierMask);
    }

private:
    std::array<std::uint32_t, c_count>& table();
    const std::array<std::uint32_t, c_count>& table() const;

    std::array<std::uint32_t, c_count> codes{};
    bool filled;
};

// A shortcut table read against one frame's input: keys[action] as Shortcuts::pressed.
struct FrameKeys {
    const Shortcuts& table;
    const InputEvent& input;
    bool operator[](ActionShortcut action) const { return table.pressed(action, input); }
};

} // namespace rux
