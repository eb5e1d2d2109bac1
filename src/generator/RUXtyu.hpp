#pragma once

#include "Tessly.hpp"
#include "gl3d/FrameBuffer3D.hpp"
#include "gl3d/Projection3D.hpp"
#include "gl3d/Shader3D.hpp"
#include "gl3d/Texture3D.hpp"
#include "gl3d/Transformable3D.hpp"
#include "gl3d/VertexBuffer3D.hpp"
#include "generator/ChangeMap.hpp"
#include "generator/CounterImage.hpp"
#include "generator/ErrorMap.hpp"
#include "generator/GainMap.hpp"
#include "generator/RowSums.hpp"
#include "generator/ShapeScore.hpp"
#include "generator/ShapeStack.hpp"
#include "generator/SizeRange.hpp"
#include "generator/Tesslify.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Context.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace rux {

// One generator job: approximates a target image by shapes found with an evolutionary search.
// Each shape attempt draws fresh candidates at sizes that still help, where a shape of that
// size would remove the most error, evolves them for the configured generations, then nudges
// the best while that improves them. One GPU pass per generation gives every candidate its best
// colour and the exact error it removes. With a shape texture of one opaque colour, the placed
// shapes keep improving together: those that later ones partly hide take the colour that best
// fits what still shows of them, every candidate is scored at its best depth among the placed
// ones (beneath them it shows only around them, so it mends what they leave wrong without
// undoing them), on the CPU from the stack of placed shapes, and after each new shape a few
// placed ones in turn climb again among the others. A job owns its OpenGL context and every GL object, so jobs on different
// threads share nothing. Start and Update leave the job's context current on the calling thread.
class Tesslify::RUXtyu {
public:
    // One candidate shape.
    struct Candidate {
        Candidate();

        std::int64_t score = 0;
        gl3d::Transformable3D transformable;
        sf::Color color{0, 0, 0, 255};
    };

    struct EvaluationVertex {
        sf::Vector2f position;
        sf::Vector2f texCoord;
    };

    struct RenderingVertex {
        sf::Vector2f position;
    };

    // A corner of a candidate's block in the row-scoring pass, which carries the square itself
    // (centre and half-edge vectors in image pixels) and the image rows [rows.x, rows.y) it spans.
    struct RowVertex {
        sf::Vector2f position;
        sf::Vector2f centre;
        sf::Vector2f edgeA;
        sf::Vector2f edgeB;
        sf::Vector2f origin;
        sf::Vector2f rows;
    };

    // Where the time of each generation goes; filled only while profiling is on, since it
    // waits for the GPU between the steps.
    struct Timings {
        sf::Time upload, scorePass, readBack, imageRefresh, refine;
        sf::Time reshape;     // the placed shapes' climbs on the CPU, recolouring included
        int generations = 0;  // evaluations of a full generation
        int refineRounds = 0; // evaluations of a batch of nudges
    };

    // Without a seed the random engine starts from the calendar time in seconds.
    RUXtyu(bool exportPng, bool exportFrame, int evolutionCount, int generationCount, sf::Vector2i rotationRange,
           bool constantRotation, bool constantSize, std::optional<std::uint32_t> seed = std::nullopt);
    ~RUXtyu();
    RUXtyu(const RUXtyu&) = delete;
    RUXtyu& operator=(const RUXtyu&) = delete;

    // Prepares the job. Returns false after writing why to sf::err() when it cannot run: the
    // target does not load or is too large, or a shader program fails to build. Such a job is
    // finished and writes nothing.
    bool Start(const std::string& targetPath, const std::string& outputPath, const sf::Image& shape, int totalShapes,
               int minSize, int maxSize, unsigned saveFlags);
    // The same with the target already in memory, such as a frame of a video. A job may be
    // started again, finished or not, on a new target with the same shape texture: it forgets
    // the last picture and keeps its context and shader programs, which are slow to build.
    bool Start(const sf::Image& target, const std::string& outputPath, const sf::Image& shape, int totalShapes,
               int minSize, int maxSize, unsigned saveFlags);
    // Seeds the random engine again, so a restarted job repeats as a new one with this seed would.
    void Reseed(std::uint32_t seed);

    // Begins the picture with the shapes of the previous frame of a video, in their order: those
    // over parts of the picture that hardly changed stay exactly as they were, so a still scene
    // stays still; the others are moved and resized by a hill climb from where they were and
    // kept on top where they still help. Call after Start, before the first Update.
    void Carry(const std::vector<Candidate>& previous, const tessly::ChangeMap& changes);
    // The placed shapes in the form Carry takes, in drawing order.
    const std::vector<Candidate>& placedShapes() const { return m_placed; }

    // Makes one shape attempt. Returns true once the job has ended and its files are written:
    // all shapes placed, 200 attempts in a row without a gain, or `save` asked for.
    bool Update(bool save);

    void GenerationLoop();
    // Draws fresh candidates unless keep > 0, rebuilds the evaluation vertices and uploads them;
    // returns the size bound it used.
    float Generate(int keep, Candidate* first);
    // Scores the first `count` candidates (all of a generation without it) from the vertices
    // the last Generate uploaded, and gives each its best colour.
    void Evaluate(Candidate* first);
    void Evaluate(Candidate* first, int count);

    // Image-space corner j (0..5 of the unit quad) of a candidate as the evaluation sees it.
    // It matches the shape that is painted and that a frame file draws.
    static sf::Vector2f EvaluationCorner(const Candidate& candidate, int corner);

    int shapesPlaced() const { return m_shapesPlaced; }
    bool finished() const { return m_finished; }
    bool failed() const { return m_failed; }
    bool writeFailed() const { return m_writeFailed; }
    int zeroStreak() const { return m_zeroStreak; }
    int maxSize() const { return m_maxSize; }
    sf::Vector2u imageSize() const { return m_imageSize; }
    const std::vector<Tessly::Object>& results() const { return m_results; }
    const gl3d::Texture3D& currentImage() const { return m_currentImage; }
    sf::Context& context() { return *m_context; }
    // True when candidates are scored by rows, which needs a shape texture of one colour.
    bool scoresByRows() const { return m_rowScoring; }
    // Scores by pixels even where rows would do (to compare the two); call before Start.
    void allowRowScoring(bool allowed) { m_rowScoringAllowed = allowed; }

    void setProfiling(bool on) { m_profiling = on; }
    const Timings& timings() const { return m_timings; }

private:
    // The image-space corners of a candidate with these numbers, through one transform.
    template <std::size_t N>
    static std::array<sf::Vector2f, N> Corners(const Candidate& candidate, const std::array<int, N>& corners);
    float Random();
    // Generate without the vertices: the candidates alone.
    float Draw(int keep, Candidate* first);
    float Angle(float r) const;
    float TurnedBy(float angle, int steps) const;
    void BuildVertices(const Candidate* first, int count);
    void ScorePixels(int count);
    void ScoreRows(int count);
    // Scores candidates as the row pass would, on the CPU from the row sums' table.
    void ScoreHere(Candidate* first, int count);
    void Vary(Candidate& candidate);
    void Nudge(Candidate& candidate, int kind, float r);
    void Refine(Candidate& shape);
    void Refine(std::vector<Candidate>& starts);
    void Place(Candidate winner, bool refresh = true);
    void RefreshCurrentImage(const Candidate& placed);
    void RefreshRows(int y0, int y1);
    sf::IntRect Bounds(const Candidate& shape) const;
    void Square(const Candidate& shape, sf::Vector2f& centre, sf::Vector2f& edgeA, sf::Vector2f& edgeB) const;
    void Repaint(int top, int bottom);
    // Climbs a placed shape among the others; true when it moved.
    bool Reshape(int index);
    // A hill climb from `shape`, whose gain is `start`, by batches of nudges scored by `gain`
    // (none where a place cannot be scored); leaves `shape` at the best place and returns its gain.
    std::int64_t Climb(Candidate& shape, std::int64_t start,
                       const std::function<std::optional<std::int64_t>(const Candidate&)>& gain);
    // Where a shape does best in the drawing order of the placed ones, and its gain there.
    tessly::ShapeStack::Depth Depth(const Candidate& candidate);
    // Scores candidates at their best depths, on the CPU from the stack of placed shapes.
    void ScoreAtDepth(Candidate* first, int count);
    // Places a new shape deeper in the drawing order where that does better than on top; returns
    // its index, or -1 when it belongs on top.
    int PlaceBeneath(const Candidate& shape);
    // Queues the placed shapes, but `except`, whose climbs would score pixels of `area`.
    void Unsettle(const sf::IntRect& area, int except);
    sf::IntRect Reach(const Candidate& shape) const;
    Tessly::Object Record(const Candidate& shape) const;
    void WriteOutput();
    bool Fail(const std::string& message);
    sf::Time Lap(sf::Clock& clock);

    std::unique_ptr<sf::Context> m_context;
    gl3d::Projection3D m_projection;
    std::string m_targetPath;
    std::string m_outputPath;
    int m_evolutionCount;
    int m_survivors;
    int m_generationCount;
    int m_minRotation;
    int m_maxRotation;
    bool m_constantRotation;
    bool m_constantSize;
    int m_totalShapes = 3000;
    int m_minSize = 3;
    int m_maxSize = 512;
    std::uint16_t m_zeroStreak = 0;
    bool m_exportPng;
    bool m_exportFrame;
    unsigned m_saveFlags = 0;

    gl3d::Shader3D m_scoringProgram;
    gl3d::Shader3D m_rowScoringProgram;
    gl3d::Shader3D m_renderingProgram;
    gl3d::VertexBuffer3D<EvaluationVertex> m_evaluationVertices{1};
    gl3d::VertexBuffer3D<RenderingVertex> m_renderingVertices{1};
    gl3d::VertexBuffer3D<RowVertex> m_rowVertices{1};
    gl3d::Texture3D m_targetImage;
    gl3d::Texture3D m_shapeTexture;
    gl3d::Texture3D m_currentImage;
    gl3d::Texture3D m_scratchImage;
    gl3d::FrameBuffer3D m_currentBuffer;
    gl3d::FrameBuffer3D m_scratchBuffer;
    gl3d::Texture3D m_rowScratchImage;
    gl3d::FrameBuffer3D m_rowScratchBuffer;
    tessly::CounterImage m_counters;
    tessly::ScoreScales m_scales;
    tessly::ErrorMap m_errorMap;
    tessly::GainMap m_gainMap;
    sf::Image m_target;
    bool m_rowScoring = false;
    bool m_rowScoringAllowed = true;
    float m_shapeWeight[3] = {1, 1, 1};
    tessly::RowSums m_rowSums;
    // Kept for shapes of one opaque colour, whose placed shapes can change with the others.
    tessly::ShapeStack m_stack;
    bool m_stacking = false;
    // Placed shapes whose surroundings changed since they last climbed, oldest change first.
    std::deque<int> m_unsettled;
    std::vector<bool> m_queued;
    std::vector<sf::IntRect> m_reaches; // per placed shape, what Reach gives
    int m_carried = 0;                  // shapes Carry placed, which stay where they are
    tessly::SizeRange m_sizes;
    std::vector<std::uint8_t> m_readBack;

    std::vector<Candidate> m_candidates[2];
    std::vector<Candidate> m_nudges;
    int m_current = 0;
    std::vector<Tessly::Object> m_results;
    std::vector<Candidate> m_placed;
    std::mt19937 m_random;
    sf::Vector2u m_imageSize;
    int m_shapesPlaced = 0;
    bool m_finished = false;
    bool m_failed = false;
    bool m_writeFailed = false;
    bool m_profiling = false;
    bool m_programsBuilt = false;
    bool m_rowProgramBuilt = false;
    Timings m_timings;
};

} // namespace rux
