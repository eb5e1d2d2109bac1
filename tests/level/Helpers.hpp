#pragma once
// Small tools shared by the level tests.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <set>
#include "level/Graphics.hpp"
#include "level/Level.hpp"

namespace testing_rux {

// Collects what is written to sf::err() while alive.
class ErrCapture {
public:
    ErrCapture() : m_old(sf::err().rdbuf(m_text.rdbuf())) {}
    ~ErrCapture() { sf::err().rdbuf(m_old); }
    std::string text() const { return m_text.str(); }

private:
    std::stringstream m_text;
    std::streambuf* m_old;
};

// A white texture of W x H pixels, made once per size and kept for the process.
template <unsigned W, unsigned H> const sf::Texture& WhiteTexture() {
    static const sf::Texture t = [] {
        sf::Image img;
        img.create(W, H, sf::Color::White);
        sf::Texture tex;
        tex.loadFromImage(img);
        return tex;
    }();
    return t;
}

// The level's file image.
inline std::string SaveLevel(const rux::Level& level) {
    std::string out;
    level.saveToMemory(out);
    return out;
}

// Reads a file image into `level`; asset files are looked for in a folder that does not exist.
inline bool LoadLevel(rux::Level& level, const std::string& bytes) {
    sf::MemoryInputStream in;
    in.open(bytes.data(), bytes.size());
    return level.loadFromStream(in, "no-such-folder");
}

class Headless {
public:
    Headless() { rux::Graphics::setHeadless(true); }
    ~Headless() { rux::Graphics::setHeadless(false); }
};

// Builds little-endian byte images for fixtures.
struct Bytes {
    std::string s;
    template <class T> Bytes& raw(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        s.append(b, sizeof(T));
        return *this;
    }
    Bytes& u8(std::uint8_t v) { return raw(v); }
    Bytes& u16(std::uint16_t v) { return raw(v); }
    Bytes& u32(std::uint32_t v) { return raw(v); }
    Bytes& i32(std::int32_t v) { return raw(v); }
    Bytes& f32(float v) { return raw(v); }
    Bytes& str(const std::string& v) {
        u32(static_cast<std::uint32_t>(v.size()));
        s += v;
        return *this;
    }
    Bytes& text(const std::string& v) {
        s += v;
        return *this;
    }
};

inline std::string Hex(const std::string& s) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// A level that outlines the objects put in `selected` and `hovered`, as the editor's scene
// does, and none while *editMode is true.
class MarkedLevel : public rux::Level {
public:
    std::set<const Object*> selected, hovered;
    const bool* editMode = nullptr;

    Outline outline(const Object& o) const {
        if (editMode && *editMode) return Outline::None;
        if (selected.count(&o)) return Outline::Selected;
        return hovered.count(&o) ? Outline::Hovered : Outline::None;
    }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override {
        drawOutlined(target, states, [this](const Object& o) { return outline(o); });
    }
};

} // namespace testing_rux
