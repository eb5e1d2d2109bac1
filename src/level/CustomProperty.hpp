#pragma once
// A named, typed value a level's author attaches to an object for the game to read (which
// enemy a spawn point spawns, where a door leads).
#include <SFML/Graphics/Color.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rux {

class ByteReader;

struct CustomProperty {
    // Which member holds the value. Object names another object of the level, held in `text`.
    enum class Type : std::uint8_t { Text, Integer, Number, Boolean, Colour, Object };

    std::string name;                     // unique among one object's properties
    Type type = Type::Text;               // which of the members below is the value
    std::string text;                     // Text, or the name of the object an Object refers to
    std::int64_t integer = 0;             // Integer
    double number = 0;                    // Number
    bool boolean = false;                 // Boolean
    sf::Color colour = sf::Color::White;  // Colour

    // Same name, type and value (members the type does not use are ignored).
    bool sameValue(const CustomProperty& other) const;
};

// The type's name as files and scripts spell it: "text", "integer", "number", "boolean",
// "colour", "object".
const char* PropertyTypeName(CustomProperty::Type type);
// The type named `name`; false when there is none.
bool PropertyTypeFromName(std::string_view name, CustomProperty::Type& type);

// Appends the properties as level files store them: a u32 count, then each one's name, type
// byte and value (text as a string, integer i64, number f64, boolean u8, colour 4 bytes).
void PutProperties(std::string& out, const std::vector<CustomProperty>& properties);
// Reads what PutProperties wrote; on a fault `in` holds the error and `out` is unspecified.
bool ReadProperties(ByteReader& in, std::vector<CustomProperty>& out);

} // namespace rux
