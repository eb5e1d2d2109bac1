/*
 * Converts particle-system event links between raw pointers and names, and packs one system's
 * event settings into an undo value. CollectParticleLinks records links by name before objects
 * leave the scene. ClearLinksTo nulls the pointers aimed at a system that is going away.
 * RestoreParticleLinks sets the pointers again once the objects are back, possibly under new
 * names. ParticleEventBytes and ApplyParticleEventBytes share one layout: a flag byte, then for
 * each slot a 4-byte little-endian name length, the name bytes and three inherit bytes.
 */
#include "editor/ParticleLinks.hpp"

#include <unordered_map>

namespace rux {

std::vector<ParticleLink> CollectParticleLinks(const std::map<std::string, Level::Object>& objects,
                                               const std::set<std::string>& names) {
    // Reverse map from each system to its object's name, so each slot costs one hash lookup
    // instead of a scan. The name pointers point at keys of `objects` and stay valid only while
    // that map is unchanged.
    std::unordered_map<const ParticleSystem*, const std::string*> owner;
    for (const auto& [name, o] : objects)
        if (o.particleSystem) owner.emplace(o.particleSystem.get(), &name);
    std::vector<ParticleLink> links;
    for (const auto& [name, o] : objects) {
        if (!o.particleSystem) continue;
        // A null target, or one pointing at a system outside `objects`, finds no owner and is
        // skipped.
        for (std::uint8_t slot = 0; slot < o.particleSystem->eventTargets.size(); ++slot) {
            const auto it = owner.find(o.particleSystem->eventTargets[slot]);
            if (it == owner.end()) continue;
            // The test runs once per slot, so a link with both ends in `names`, or a self-link, is
            // added only once.
            if (names.count(name) || names.count(*it->second)) links.push_back({name, slot, *it->second});
        }
    }
    return links;
}

void ClearLinksTo(std::map<std::string, Level::Object>& objects, const ParticleSystem* target) {
    if (!target) return;
    for (auto& [name, o] : objects)
        if (o.particleSystem)
            for (ParticleSystem*& link : o.particleSystem->eventTargets)
                if (link == target) link = nullptr;
}

void RestoreParticleLinks(std::map<std::string, Level::Object>& objects, const std::vector<ParticleLink>& links,
                          const std::map<std::string, std::string>& rename) {
    // Returns a reference either to the link's own name or to the rename value, and both outlive
    // the loop.
    auto now = [&](const std::string& name) -> const std::string& {
        const auto it = rename.find(name);
        return it == rename.end() ? name : it->second;
    };
    for (const ParticleLink& link : links) {
        const auto source = objects.find(now(link.source));
        const auto target = objects.find(now(link.target));
        if (source == objects.end() || target == objects.end()) continue;
        if (!source->second.particleSystem || !target->second.particleSystem) continue;
        // A slot past this system's array is skipped, so a link taken from a system with more
        // slots cannot write out of range.
        if (link.slot >= source->second.particleSystem->eventTargets.size()) continue;
        source->second.particleSystem->eventTargets[link.slot] = target->second.particleSystem.get();
    }
}

std::int8_t EventSlot(ParticleSystemEvent::Type type) {
    switch (type) {
    case ParticleSystemEvent::Creation: return 0;
    case ParticleSystemEvent::Update: return 1;
    case ParticleSystemEvent::Death: return 2;
    }
    // Reached only for a value outside the three handled types, since the switch has no default.
    return -1;
}

std::vector<std::uint8_t> ParticleEventBytes(const std::map<std::string, Level::Object>& objects,
                                             const ParticleSystem& system) {
    // With three slots and no targets this comes to 1 + 3 × (4 + 0 + 3) = 22 bytes.
    std::vector<std::uint8_t> out{system.eventFlags};
    for (std::size_t slot = 0; slot < system.eventTargets.size(); ++slot) {
        std::string target;
        // When several objects share the pointer, the last one in map order names the target; a
        // null slot keeps an empty name.
        if (system.eventTargets[slot])
            for (const auto& [name, o] : objects)
                if (o.particleSystem.get() == system.eventTargets[slot]) target = name;
        const auto size = static_cast<std::uint32_t>(target.size());
        // Written byte by byte, low byte first, so the layout does not depend on host byte order:
        // a length of 5 becomes 05 00 00 00.
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(size >> (8 * b)));
        out.insert(out.end(), target.begin(), target.end());
        out.push_back(system.inheritPosition[slot]);
        out.push_back(system.inheritColor[slot]);
        out.push_back(system.inheritLifetime[slot]);
    }
    return out;
}

bool ApplyParticleEventBytes(std::map<std::string, Level::Object>* objects, ParticleSystem& system,
                             const std::vector<std::uint8_t>& bytes) {
    struct Slot {
        std::string target;
        bool position, color, lifetime;
    };
    std::vector<Slot> slots;
    std::size_t at = 1;
    // Needed before the loop: with no bytes, `bytes.size() - at` would wrap around instead of
    // failing.
    if (bytes.empty()) return false;
    for (std::size_t slot = 0; slot < system.eventTargets.size(); ++slot) {
        // The check compares the remaining count rather than `at + 4`, so it cannot overflow; `at`
        // never exceeds the size here.
        if (bytes.size() - at < 4) return false;
        std::uint32_t size = 0;
        for (int b = 0; b < 4; ++b) size |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(b)]) << (8 * b);
        at += 4;
        if (bytes.size() - at < static_cast<std::size_t>(size) + 3) return false;
        Slot s;
        s.target.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        s.position = bytes[at] != 0, s.color = bytes[at + 1] != 0, s.lifetime = bytes[at + 2] != 0;
        at += 3;
        slots.push_back(std::move(s));
    }
    // Leftover bytes mean another layout, for example another slot count. The bytes are rejected
    // before anything is written, because all slots are parsed first.
    if (at != bytes.size()) return false;
    system.eventFlags = bytes[0];
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        system.inheritPosition[slot] = slots[slot].position;
        system.inheritColor[slot] = slots[slot].color;
        system.inheritLifetime[slot] = slots[slot].lifetime;
        // With null `objects`, only the flags and inherit options change and the targets keep
        // their pointers.
        if (!objects) continue;
        // An empty name, an unknown name, or an object without a particle system all leave the
        // slot null.
        const auto it = slots[slot].target.empty() ? objects->end() : objects->find(slots[slot].target);
        system.eventTargets[slot] = it == objects->end() ? nullptr : it->second.particleSystem.get();
    }
    return true;
}

} // namespace rux
