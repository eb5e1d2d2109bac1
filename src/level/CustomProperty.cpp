/*
 * Compares, names and serialises custom properties. After a uint32 count, each property is a
 * length-prefixed name, a type byte and a value whose form the type picks. ReadProperties reads
 * the same layout through a ByteReader and stops at the first fault.
 */
#include "level/CustomProperty.hpp"
#include "level/Binary.hpp"
#include <array>
#include <cstring>

namespace rux {
namespace {
// Indexed by the numeric value of CustomProperty::Type, so the order must follow the enum.
constexpr std::array<const char*, 6> c_typeNames{"text", "integer", "number", "boolean", "colour", "object"};
} // namespace

bool CustomProperty::sameValue(const CustomProperty& o) const {
    // Only the field that the type selects is compared; the other fields may hold anything.
    if (name != o.name || type != o.type) return false;
    switch (type) {
    case Type::Text:
    case Type::Object: return text == o.text;
    case Type::Integer: return integer == o.integer;
    // Bitwise, so that a NaN equals itself and -0 differs from 0: this decides whether an edit
    // changed anything.
    case Type::Number: return std::memcmp(&number, &o.number, sizeof number) == 0;
    case Type::Boolean: return boolean == o.boolean;
    case Type::Colour: return colour == o.colour;
    }
    return false;
}

const char* PropertyTypeName(CustomProperty::Type type) {
    const auto i = static_cast<std::size_t>(type);
    return i < c_typeNames.size() ? c_typeNames[i] : "text";
}

bool PropertyTypeFromName(std::string_view name, CustomProperty::Type& type) {
    // The match is exact and case-sensitive. When nothing matches, type is left unchanged.
    for (std::size_t i = 0; i < c_typeNames.size(); ++i)
        if (name == c_typeNames[i]) {
            type = static_cast<CustomProperty::Type>(i);
            return true;
        }
    return false;
}

void PutProperties(std::string& out, const std::vector<CustomProperty>& properties) {
    PutU32(out, static_cast<std::uint32_t>(properties.size()));
    for (const CustomProperty& p : properties) {
        PutStr(out, p.name);
        PutU8(out, static_cast<std::uint8_t>(p.type));
        switch (p.type) {
        case CustomProperty::Type::Integer: PutRaw(out, p.integer); break;
        case CustomProperty::Type::Number: PutRaw(out, p.number); break;
        case CustomProperty::Type::Boolean: PutU8(out, p.boolean ? 1 : 0); break;
        case CustomProperty::Type::Colour:
            PutU8(out, p.colour.r);
            PutU8(out, p.colour.g);
            PutU8(out, p.colour.b);
            PutU8(out, p.colour.a);
            break;
        // Text and Object both store a string, so both take this branch.
        default: PutStr(out, p.text); break;
        }
    }
}

bool ReadProperties(ByteReader& in, std::vector<CustomProperty>& out) {
    const std::uint32_t count = in.u32();
    // Each takes at least a name length, a type and a one-byte value.
    if (!in.fits(count, 6, "property")) return false;
    out.assign(count, CustomProperty{});
    for (CustomProperty& p : out) {
        p.name.assign(in.str());
        const std::uint8_t type = in.u8();
        // Any type byte above the value of Object is rejected, and the message names the property.
        if (in.ok() && type > static_cast<std::uint8_t>(CustomProperty::Type::Object)) {
            in.fail("property '" + p.name + "' has unknown type " + std::to_string(type));
            return false;
        }
        p.type = static_cast<CustomProperty::Type>(type);
        switch (p.type) {
        case CustomProperty::Type::Integer: p.integer = in.i64(); break;
        case CustomProperty::Type::Number: p.number = in.f64(); break;
        case CustomProperty::Type::Boolean: p.boolean = in.u8() != 0; break;
        case CustomProperty::Type::Colour:
            p.colour.r = in.u8();
            p.colour.g = in.u8();
            p.colour.b = in.u8();
            p.colour.a = in.u8();
            break;
        default: p.text.assign(in.str()); break;
        }
    }
    // After a fault later reads stop, so the loop still finishes and this reports the failure. out
    // stays sized to count, with its entries only partly filled.
    return in.ok();
}

} // namespace rux
