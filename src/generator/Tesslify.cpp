/*
 * Holds the generator's GLSL sources: a rendering pair built once into the shared instance, and
 * two scoring pairs built afresh by static functions. Every source starts with the version line
 * from Header(). Rendering draws a shape quad as its texture times u_col, discarding texels with
 * alpha below 0.1. Each scoring pass draws all candidates at once. Each fragment adds integers
 * with imageAtomicAdd into one r32i image, at the candidate's block of tessly::c_countersPerShape
 * counters. The candidate is found from the vertex number divided by 6.
 */
#include "generator/Tesslify.hpp"

#include "generator/ShapeScore.hpp"

namespace rux {

namespace {
// The trailing newline keeps the version on a line of its own.
std::string Header() { return std::string(Tesslify::c_version) + "\n"; }

// Per-corner shape-texture coordinates without a vertex attribute for them.
const char* const c_points = "const vec2 points[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),\n"
                             "                               vec2(1.0, 1.0), vec2(0.0, 1.0), vec2(0.0, 0.0));\n";

// Both quad vertex shaders transform position by sf_model, then sf_proj.
const char* const c_transform = "uniform mat4 sf_proj;\n"
                                "uniform mat4 sf_model;\n";

} // namespace

// A function-local static: built on the first call, with initialisation the language makes
// thread-safe, and only read afterwards.
const Tesslify& Tesslify::Get() {
    static const Tesslify instance;
    return instance;
}

// The corners match the points table, so each corner's texture coordinate equals its place in the
// unit square: triangles (0,0)-(1,0)-(1,1) and (1,1)-(0,1)-(0,0).
Tesslify::Tesslify() : m_quad{{{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}}} {
    // gl_VertexID % 6 indexes the points table, so each shape must come as six consecutive
    // vertices in quad order for its texture to map whole.
    m_renderingVertex = Header() +
                        "layout(location = 0) in vec2 position;\n"
                        "out vec2 v_texA;\n" +
                        c_transform + c_points +
                        "void main()\n"
                        "{\n"
                        "    gl_Position = sf_proj * sf_model * vec4(position, 0.0, 1.0);\n"
                        "    v_texA = points[gl_VertexID % 6];\n"
                        "}\n";
    // Texels with alpha under 0.1 are discarded and leave the pixel as it was; the scoring shader
    // drops the same texels.
    m_renderingFragment = Header() + "precision mediump float;\n"
                                     "layout(location = 0) out vec4 color;\n"
                                     "uniform sampler2D sf_samplers[1];\n"
                                     "uniform vec4 u_col;\n"
                                     "in vec2 v_texA;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    color = texture(sf_samplers[0], v_texA) * u_col;\n"
                                     "    if (color.a < 0.1)\n"
                                     "        discard;\n"
                                     "}\n";
}

// v_tex comes from the texCoord attribute and reads the target and current image, while v_texA
// reads the shape texture. The flat v_targetObject = vertex / 6 is the candidate number, the same
// for every fragment of its quad.
std::string Tesslify::ScoringVertexSource() {
    return Header() +
           "layout(location = 0) in vec2 position;\n"
           "layout(location = 1) in vec2 texCoord;\n"
           "out vec2 v_tex;\n"
           "out vec2 v_texA;\n"
           "flat out int v_targetObject;\n" +
           c_transform + c_points +
           "void main()\n"
           "{\n"
           "    gl_Position = sf_proj * sf_model * vec4(position, 0.0, 1.0);\n"
           "    v_tex = texCoord;\n"
           "    v_texA = points[gl_VertexID % 6];\n"
           "    v_targetObject = gl_VertexID / 6;\n"
           "}\n";
}

// Per channel, with w the shape weight and u = T - (1 - a) C, counter k gets w·u and counter 3 + k
// gets w·w. These are the sums a least-squares fit of w·c to u needs, giving c = Σw·u / Σw·w.
// Counter 6 gets |e|² - |u|². u_scale.x scales the colour terms and u_scale.y the error term, so
// each is rounded to an integer per fragment before the atomic add. The colour output is zero, and
// results come only through mainImage.
std::string Tesslify::ScoringFragmentSource() {
    // The shape texel is read exactly as painting reads it, and a pixel painting would discard
    // adds nothing. What each counter holds is described with tessly::ScoreFromCounters.
    return Header() +
           "layout(location = 0) out vec4 color;\n"
           "layout(r32i, binding = 0) coherent uniform iimage1D mainImage;\n"
           "in vec2 v_tex;\n"
           "in vec2 v_texA;\n"
           "flat in int v_targetObject;\n"
           "uniform sampler2D sf_samplers[3];\n"
           "uniform vec2 u_scale;\n"
           "void main()\n"
           "{\n"
           "    vec4 shape = texture(sf_samplers[0], v_texA);\n"
           "    if (shape.a < 0.1)\n"
           "        discard;\n"
           "    vec3 T = texture(sf_samplers[1], v_tex).rgb;\n"
           "    vec3 C = texture(sf_samplers[2], v_tex).rgb;\n"
           "    vec3 w = shape.a * shape.rgb;\n"
           "    vec3 u = T - (1.0 - shape.a) * C;\n"
           "    vec3 e = T - C;\n"
           "    int i = v_targetObject * " +
           std::to_string(tessly::c_countersPerShape) +
           ";\n"
           "    for (int k = 0; k < 3; ++k)\n"
           "    {\n"
           "        imageAtomicAdd(mainImage, i + k, int(round(w[k] * u[k] * u_scale.x)));\n"
           "        imageAtomicAdd(mainImage, i + 3 + k, int(round(w[k] * w[k] * u_scale.x)));\n"
           "    }\n"
           "    imageAtomicAdd(mainImage, i + 6, int(round((dot(e, e) - dot(u, u)) * u_scale.y)));\n"
           "    color = vec4(0.0);\n"
           "}\n";
}

// Position maps scratch-target pixels to clip space: x = 0 gives -1 and x = width gives +1. The
// other attributes go flat to every fragment of the candidate's block, and rows becomes the
// integer range [first, end).
std::string Tesslify::RowScoringVertexSource() {
    // Each candidate is a block of fragments, one per few image rows it spans; position is in the
    // scratch target's pixels.
    return Header() + "layout(location = 0) in vec2 position;\n"
                      "layout(location = 1) in vec2 centre;\n"
                      "layout(location = 2) in vec2 edgeA;\n"
                      "layout(location = 3) in vec2 edgeB;\n"
                      "layout(location = 4) in vec2 origin;\n"
                      "layout(location = 5) in vec2 rows;\n"
                      "uniform vec2 u_targetSize;\n"
                      "flat out vec2 v_centre;\n"
                      "flat out vec2 v_edgeA;\n"
                      "flat out vec2 v_edgeB;\n"
                      "flat out vec2 v_origin;\n"
                      "flat out ivec2 v_rows;\n"
                      "flat out int v_targetObject;\n"
                      "void main()\n"
                      "{\n"
                      "    gl_Position = vec4(position / u_targetSize * 2.0 - 1.0, 0.0, 1.0);\n"
                      "    v_centre = centre;\n"
                      "    v_edgeA = edgeA;\n"
                      "    v_edgeB = edgeB;\n"
                      "    v_origin = origin;\n"
                      "    v_rows = ivec2(rows);\n"
                      "    v_targetObject = gl_VertexID / 6;\n"
                      "}\n";
}

// The fragment's number in its block is local.y * u_blockWidth + local.x, and it sums
// u_rowsPerFragment rows from there, cut at v_rows.y. So rows (10, 40), 4 rows each and block
// width 3 put local (1, 1) on rows 26..29. Clip keeps, for each edge, the offsets with |dot(d,
// edge)| <= dot(edge, edge). A zero edge.x leaves the row whole or makes it empty, as (1, 0). The
// ceil picks the first pixel whose centre is inside: for centre 10 and span ±3.2 it gives pixels
// 7..12. The alpha difference is split into its low 16 bits and the rest. With no pixels the
// fragment adds nothing.
std::string Tesslify::RowScoringFragmentSource() {
    // The square is centre + s edgeA + r edgeB for s, r in [-1, 1]. A row covers the pixels whose
    // centres lie inside it, as rasterising the square would; their sums come from two entries
    // of the row-sum table. What each counter holds is described with tessly::SumsFromRows.
    return Header() +
           "layout(location = 0) out vec4 color;\n"
           "layout(r32i, binding = 0) coherent uniform iimage1D mainImage;\n"
           "uniform isampler2D u_rowSums;\n"
           "uniform int u_width;\n"
           "uniform int u_blockWidth;\n"
           "uniform int u_rowsPerFragment;\n"
           "flat in vec2 v_centre;\n"
           "flat in vec2 v_edgeA;\n"
           "flat in vec2 v_edgeB;\n"
           "flat in vec2 v_origin;\n"
           "flat in ivec2 v_rows;\n"
           "flat in int v_targetObject;\n"
           "void Clip(vec2 edge, float dy, inout vec2 span)\n"
           "{\n"
           "    float reach = dot(edge, edge);\n"
           "    if (edge.x == 0.0)\n"
           "    {\n"
           "        if (abs(dy * edge.y) > reach)\n"
           "            span = vec2(1.0, 0.0);\n"
           "        return;\n"
           "    }\n"
           "    float a = (-reach - dy * edge.y) / edge.x;\n"
           "    float b = (reach - dy * edge.y) / edge.x;\n"
           "    span = vec2(max(span.x, min(a, b)), min(span.y, max(a, b)));\n"
           "}\n"
           "void main()\n"
           "{\n"
           "    ivec2 local = ivec2(gl_FragCoord.xy - v_origin);\n"
           "    int first = v_rows.x + (local.y * u_blockWidth + local.x) * u_rowsPerFragment;\n"
           "    int end = min(first + u_rowsPerFragment, v_rows.y);\n"
           "    ivec3 colour = ivec3(0);\n"
           "    int pixels = 0, low = 0, high = 0;\n"
           "    for (int row = first; row < end; ++row)\n"
           "    {\n"
           "        float dy = float(row) + 0.5 - v_centre.y;\n"
           "        vec2 span = vec2(-1e9, 1e9);\n"
           "        Clip(v_edgeA, dy, span);\n"
           "        Clip(v_edgeB, dy, span);\n"
           "        int x0 = int(clamp(ceil(v_centre.x + span.x - 0.5), 0.0, float(u_width)));\n"
           "        int x1 = int(clamp(ceil(v_centre.x + span.y - 0.5), 0.0, float(u_width)));\n"
           "        if (x1 <= x0)\n"
           "            continue;\n"
           "        ivec4 sums = texelFetch(u_rowSums, ivec2(x1, row), 0) - texelFetch(u_rowSums, ivec2(x0, row), 0);\n"
           "        colour += sums.rgb;\n"
           "        pixels += x1 - x0;\n"
           "        low += sums.a & 0xFFFF;\n"
           "        high += sums.a >> 16;\n"
           "    }\n"
           "    if (pixels == 0)\n"
           "        discard;\n"
           "    int i = v_targetObject * " +
           std::to_string(tessly::c_countersPerShape) +
           ";\n"
           "    imageAtomicAdd(mainImage, i, colour.r);\n"
           "    imageAtomicAdd(mainImage, i + 1, colour.g);\n"
           "    imageAtomicAdd(mainImage, i + 2, colour.b);\n"
           "    imageAtomicAdd(mainImage, i + 3, pixels);\n"
           "    imageAtomicAdd(mainImage, i + 4, low);\n"
           "    imageAtomicAdd(mainImage, i + 5, high);\n"
           "    color = vec4(0.0);\n"
           "}\n";
}

} // namespace rux
