#pragma once
// The editor's bridge between an SFML window and Dear ImGui: events in, frames out.
//
// Usage, once per window (one window per process):
//   ImGui::CreateContext();              // the app owns the context; Init only configures it
//   rux::platform::Init(window);
//   loop: while (rux::platform::PollEvent(window, event)) rux::platform::ProcessEvent(event);
//         rux::platform::Update(window, clock.restart());
//         ... ImGui calls ... window.clear(); SFML drawing ...
//         rux::platform::Render(window); window.display();
//   rux::platform::Shutdown();           // while the window and its GL context still exist
//   ImGui::DestroyContext();
//
// Rendering uses the OpenGL2 renderer backend of the packaged ImGui library, so texture ids
// are plain GL texture names: (ImTextureID)(intptr_t)texture.getNativeHandle().

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include "platform/DesktopDrop.hpp"
#include "platform/InputEvent.hpp"

#include <imgui.h>

#include <bitset>
#include <cstdint>

namespace rux::platform {

// Sets up the current ImGui context's IO for `window`: key map, clipboard, cursor support and
// the OpenGL2 renderer. Requires ImGui::CreateContext() first. The font texture is made on the
// first Update, so fonts added before then need no UpdateFontTexture. Returns false when there
// is no ImGui context or the layer is already initialised.
bool Init(sf::RenderWindow& window, bool loadDefaultFont = true);

// The window's next event for this frame; false when the frame has none left. A press and its
// release, or a chord, that arrived together are spread over consecutive frames (see
// EventQueue), so every widget and InputEvent reading this stream sees each edge in a frame.
bool PollEvent(sf::Window& window, sf::Event& event);
// Events held back for the next frame: the loop must not rest on them.
bool EventsHeld();
// Files dropped on the window from the desktop since the last call (see DesktopDrop); the
// window polled last by PollEvent is the one that accepts them.
std::vector<DroppedFiles> TakeDroppedFiles();
// Raises the window above the others and asks for the keyboard, also while another program
// has it (the window library alone would only mark the window as wanting attention).
void BringToFront(sf::Window& window);
// The display connection desktop drops arrive on, for waiting on it; -1 before the first poll.
int DropConnection();

// Feeds one window event to ImGui and to the input of the frame being collected (TakeInput).
// A button or key released in the same frame it was pressed stays down until ImGui has seen it
// for one frame, so fast clicks and taps are not lost.
void ProcessEvent(const sf::Event& event);
// The frame's input: what the events handed to ProcessEvent since the last call left. Held
// keys and buttons and the pointer carry over; the edges (presses, releases, text, wheel)
// belong to this frame alone. Taking it counts a frame for scripts that drive the window
// (RUX_FRAME_FILE, see CountFrame).
InputEvent TakeInput();
// Moves the pointer to `position` in `window`; the input collected from now on starts there.
void WarpPointer(sf::Window& window, sf::Vector2i position);

// Display size, delta time, mouse cursor shape, then ImGui::NewFrame().
void Update(sf::RenderWindow& window, sf::Time dt);

// ImGui::Render() and draws the result over what the window holds; SFML drawing before and
// after is unaffected.
void Render(sf::RenderWindow& window);

// Releases the renderer's GL objects and detaches from the ImGui context (which the app destroys).
void Shutdown();

// Rebuilds the GL font texture after the app changed io.Fonts (new fonts, new sizes).
bool UpdateFontTexture();

// Resting between frames. Blocks until the window's display connection has input to read or
// `timeout` has passed, and returns whether input arrived (poll the window's events next).
// Input already queued, or held back by PollEvent, returns at once. Without a current GLX
// context it sleeps briefly instead and returns false.
bool WaitForEvent(sf::RenderWindow& window, sf::Time timeout);

// Window events handed to ProcessEvent so far: compared across a poll, it tells whether any
// input arrived.
std::uint64_t EventCount();

// Time until the caret of the ImGui text field being edited next shows or hides, slightly
// past the switch; negative while no field with a blinking caret is active.
sf::Time CaretBlinkWait();

// Releases that arrived before ImGui saw the matching press; see ProcessEvent.
struct ReleaseLatch {
    bool mouse[5] = {};
    std::bitset<sf::Keyboard::KeyCount> keys;
};

// The event-to-IO mapping, free of any window. Without a latch, releases apply at once.
//  KeyPressed/KeyReleased -> KeysDown[code], KeyCtrl/KeyShift/KeyAlt/KeySuper
//  TextEntered            -> AddInputCharacter, except control characters (< 32, 127..159),
//                            surrogates and values beyond U+10FFFF
//  MouseMoved, MouseButtonPressed/Released -> MousePos, MouseDown[0..4]
//  MouseWheelScrolled     -> MouseWheel (vertical) / MouseWheelH (horizontal), accumulated;
//                            the deprecated MouseWheelMoved duplicate is ignored
//  MouseLeft              -> MousePos = (-FLT_MAX, -FLT_MAX)
//  GainedFocus/LostFocus  -> AddFocusEvent; losing focus also releases every key and button
//  TouchBegan/Moved/Ended -> finger 0 acts as the left mouse button; other fingers are ignored
void ApplyEvent(ImGuiIO& io, const sf::Event& event);
void ApplyEvent(ImGuiIO& io, const sf::Event& event, ReleaseLatch& latch);
// Applies the latched releases; call right after ImGui::NewFrame().
void ApplyLatchedReleases(ImGuiIO& io, ReleaseLatch& latch);

// Images drawn from SFML textures. An image of a texture without GL storage keeps its place
// empty. ImageButton identifies itself by its texture: push an id when one texture backs
// several buttons in a window.
void Image(const sf::Texture& texture, const sf::Vector2f& size, const sf::Color& tint = sf::Color::White,
           const sf::Color& border = sf::Color::Transparent);
// `textureRect` in pixels of the texture.
void Image(const sf::Texture& texture, const sf::Vector2f& size, const sf::FloatRect& textureRect,
           const sf::Color& tint = sf::Color::White, const sf::Color& border = sf::Color::Transparent);
// Render textures are stored bottom row first; these flip them upright.
void Image(const sf::RenderTexture& texture, const sf::Vector2f& size, const sf::Color& tint = sf::Color::White,
           const sf::Color& border = sf::Color::Transparent);
// Fills min..max except for `hole` (clipped to it; an empty hole fills all): the background
// of a window whose opaque image would hide it anyway, at most four rectangles.
void FillAround(ImDrawList& list, ImVec2 min, ImVec2 max, const sf::FloatRect& hole, ImU32 colour);
bool ImageButton(const sf::Texture& texture, const sf::Vector2f& size, int framePadding = -1,
                 const sf::Color& bg = sf::Color::Transparent, const sf::Color& tint = sf::Color::White);
bool ImageButton(const sf::RenderTexture& texture, const sf::Vector2f& size, int framePadding = -1,
                 const sf::Color& bg = sf::Color::Transparent, const sf::Color& tint = sf::Color::White);

inline ImTextureID TextureId(const sf::Texture& texture) {
    return (ImTextureID)(intptr_t)texture.getNativeHandle();
}

inline ImVec2 ToImVec2(const sf::Vector2f& v) { return ImVec2(v.x, v.y); }
inline ImVec2 ToImVec2(const sf::Vector2i& v) { return ImVec2(float(v.x), float(v.y)); }
inline ImVec2 ToImVec2(const sf::Vector2u& v) { return ImVec2(float(v.x), float(v.y)); }
inline sf::Vector2f ToVector2f(const ImVec2& v) { return sf::Vector2f(v.x, v.y); }
inline ImVec4 ToImVec4(const sf::Color& c) { return ImVec4(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f); }
// Channels outside 0..1 are clamped; rounds to the nearest byte.
sf::Color ToColor(const ImVec4& c);
inline ImU32 ToImU32(const sf::Color& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

}  // namespace rux::platform
