#pragma once
// Object kind 6: a CPU particle emitter drawn from one vertex array in a single call.
#include "level/GpuBuffer.hpp"
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Glsl.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Time.hpp>
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sf { class InputStream; class Texture; }

namespace rux {

class ParticleSystem;

// What a particle did during an update, recorded for systems chained to this one.
struct ParticleSystemEvent {
    // The moments that can be recorded; the values are the bits of ParticleSystem::eventFlags.
    enum Type : std::int32_t { Update = 1, Death = 2, Creation = 4 };
    Type type = Update;        // which moment this is
    sf::Vector2f position;     // the particle's position, in the system's space
    float rotation = 0.f;      // degrees
    sf::Color color;           // the particle's colour at that moment
    std::int64_t lifetime = 0; // remaining microseconds
};

class ParticleSystem : public sf::Drawable, public sf::Transformable {
public:
    // How particles are built from vertices; the number is what files store.
    enum ParticleType : std::int32_t {
        Points = 0,
        Lines = 1,
        LineStrip = 2,
        Triangles = 3,
        TriangleStrip = 4,
        TriangleFan = 5,
        QuadsTriangles = 6,
    };

    // One particle: its transform places the vertices of its shape.
    class Particle : public sf::Transformable {
    public:
        ~Particle() override = default;
        std::uint8_t vertexCount = 1;   // vertices of its shape (VerticesPerParticle)
        sf::Vertex* vertices = nullptr; // its slice of the system's vertex array
        sf::Color color;                // current colour of its vertices
        sf::Color startColor;           // colour at birth
        sf::Color endColor;             // colour at the end of its life
        std::int64_t lifetime = 0;      // remaining, microseconds
        std::int64_t totalLifetime = 0; // at birth, microseconds
        sf::Vector2f direction;         // unit vector it was emitted along
        sf::Vector2f position;          // in the system's space
        sf::Vector2f force;             // accumulated constant force plus the start force
        float startSize = 0.f, endSize = 0.f;   // scale at birth and at death
        float startSpeed = 0.f, endSpeed = 0.f; // speed at birth and at death
        bool alive = false;             // false for a free slot of the pool
    };

    // The image after its 6-byte magic is always this long.
    static constexpr std::size_t c_imageSize = 123;

    // An empty system with the default settings, seeded from the clock.
    ParticleSystem();
    // Copies point every particle at the copy's own vertices; the GPU copy is rebuilt.
    ParticleSystem(const ParticleSystem& other);
    ParticleSystem& operator=(const ParticleSystem& other);
    // Moves keep the vertex storage, so the particles stay pointed at it.
    ParticleSystem(ParticleSystem&& other) noexcept;
    ParticleSystem& operator=(ParticleSystem&& other) noexcept;
    ~ParticleSystem() override = default;

    // Vertices one particle of `type` uses: 2 for lines, 3 for triangles, 6 for quads, else 1.
    static unsigned VerticesPerParticle(std::int32_t type);
    // Primitive drawn for a particle type; unknown types draw as points.
    static sf::PrimitiveType PrimitiveFor(std::int32_t type);

    // Drops every particle and prepares the storage for maxParticles of particleType (a fixed
    // pool unless newestTop); call after changing either.
    void setupArray();
    // Gives `p` a new life: lifetime, colours, size, speed, direction and position drawn from
    // the settings and their random ranges.
    void DefineParticle(Particle& p);
    // Emits spawnCount particles while there is room for them.
    void Create();
    // Advances the simulation by `dt`: emission, ageing, deaths, motion, colour and events;
    // then uploads the vertices.
    void Update(const sf::Time& dt);
    // Records an event of `type` for `p` unless the list is full (see droppedEvents).
    void createEvent(const ParticleSystemEvent::Type& type, const Particle& p);
    // Hands the recorded events to the owner and starts a fresh list. Walk the returned list,
    // not `events`: chained systems may record new events meanwhile.
    std::vector<ParticleSystemEvent> takeEvents();
    // Maps every particle's vertices onto `tex` (null leaves them as they are).
    void applyTexture(const sf::Texture* tex);

    // Particle images: "PSY002" (or the older "PSY001") and 123 bytes, or the bare 123 bytes
    // of ".part" files and old levels. A short or unknown image leaves the system unchanged.
    bool loadFromStream(sf::InputStream& stream, bool noHeader);
    // The same from memory; `error` (when given) says why an image was refused.
    bool loadFromMemory(std::string_view bytes, bool noHeader, std::string* error = nullptr);
    // The same from a file.
    bool loadFromFile(const std::filesystem::path& path, std::string* error = nullptr);
    // Appends the settings' image, with the "PSY002" magic unless `noHeader`.
    void saveToMemory(std::string& out, bool noHeader) const;
    // Writes a particle file; false when it cannot be written.
    bool saveToFile(const std::filesystem::path& path) const;

    std::array<ParticleSystem*, 3> eventTargets{};     // systems the owner spawns in per event slot, not owned
    std::array<bool, 3> inheritPosition{};             // per slot: spawn at the event's position
    std::array<bool, 3> inheritColor{};                // per slot: take the event's colour
    std::array<bool, 3> inheritLifetime{};             // per slot: take the event's remaining life
    std::mt19937 random;                               // the generator every random draw uses
    float randomLifetime = 0.f;                        // lifetime varies by up to this, seconds
    float randomStartSpeed = 0.f;                      // start speed varies by up to this
    float randomEndSpeed = 0.f;                        // end speed varies by up to this
    float randomStartSize = 0.f;                       // start size varies by up to this
    float randomEndSize = 0.f;                         // end size varies by up to this
    sf::Glsl::Vec4 secondaryStart{1.f, 1.f, 1.f, 1.f}; // other end of the start colour's range
    sf::Glsl::Vec4 secondaryEnd{1.f, 1.f, 1.f, 1.f};   // other end of the end colour's range
    bool useSecondaryColors = false;                   // draw colours between the two ends
    // Events since the owner last took them, at most c_maxParticleEvents; later ones are
    // dropped and counted in droppedEvents.
    std::vector<ParticleSystemEvent> events;
    std::vector<sf::Vertex> vertices;                  // every particle's vertices, in particle order
    GpuBuffer buffer;                                  // the vertices on the graphics card
    std::vector<Particle> particles;                   // the living ones (and free slots of a pool)
    sf::Time updateTime;                               // what the last Update cost
    std::int64_t spawnTimer = 0;                       // microseconds until the next emission
    std::int32_t activeParticles = 0;                  // particles alive
    std::uint8_t eventFlags = 0;                       // ParticleSystemEvent::Type bits to record
    sf::Vector2f spawnPosition;                        // centre of the emission disc
    std::int32_t maxParticles = 100;                   // at most this many alive (capped at c_maxParticles)
    float lifetime = 1.f;                              // seconds a particle lives
    std::int32_t particleType = Triangles;             // a ParticleType
    float startRotation = 0.f;                         // degrees at birth
    float endRotation = 0.f;                           // degrees at death
    std::int32_t spawnCount = 1;                       // particles per emission
    float spawnRate = 0.1f;                            // seconds between emissions
    float spawnRadius = 0.f;                           // radius of the emission disc
    sf::Vector2f constantForce;                        // acceleration applied every second
    sf::Vector2f startForce;                           // velocity every particle starts with
    float startSize = 2.f;                             // scale at birth
    float endSize = 2.f;                               // scale at death
    float startSpeed = 10.f;                           // speed along the direction at birth
    float endSpeed = 10.f;                             // speed along the direction at death
    float spawnAngle = 360.f;                          // width of the emission fan, degrees
    float spawnRotation = 0.f;                         // where the fan starts, degrees
    sf::Glsl::Vec4 startColor{1.f, 1.f, 1.f, 1.f};     // colour at birth, 0..1 per channel
    sf::Glsl::Vec4 endColor{1.f, 1.f, 1.f, 1.f};       // colour at death, 0..1 per channel
    bool useBothColors = true;                         // blend from the start to the end colour
    float fading = 1.f;                                // share of the life after which alpha fades to 0
    bool randomRotation = false;                       // a random fixed rotation instead of the blend
    bool continuousEmission = true;                    // emit forever rather than for emitDuration
    const sf::Texture* texture = nullptr;              // mapped onto each particle, not owned
    bool keepUpFramerate = false;                      // catch up on missed emissions after a long frame
    bool newestTop = true;                             // append particles (drawn on top) instead of a fixed pool
    bool updateEnabled = true;                         // whether the owner advances this system
    std::int64_t emitDuration = 0;                     // microseconds left to emit without continuousEmission
    std::uint64_t droppedEvents = 0;                   // events lost because the list was full

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    void repoint();
    void writeVertices(Particle& p) const;
    void writeTexCoords(Particle& p, sf::Vector2f textureSize) const;
    float unitDraw();
    float signedDraw();

    std::size_t m_freeHint = 0; // pool mode: no free slot before this index
};

} // namespace rux
