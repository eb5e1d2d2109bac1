/*
 * Defines the word lists for Lua and GLSL colouring and looks them up by language and word class.
 * It also gives each language's comment markers and picks a language from a file's extension.
 * WordList and MarkersOf are pure lookups over constant data. Each list's element count is fixed
 * here and must agree with the matching extern declaration.
 */
#include "code/Vocabulary.hpp"

namespace rux {

// Each array's size is written out, so adding or removing a word means changing the count here and
// in the header. More initialisers than the size will not compile, and fewer leave trailing empty
// entries.
const std::string_view luaKeywordsControlFlow[10]{"do", "else", "elseif", "end", "for",
                                                   "if", "repeat", "then", "until", "while"};
const std::string_view luaKeywordsDefinition[4]{"function", "in", "local", "nil"};
const std::string_view luaKeywordsExit[2]{"break", "return"};
const std::string_view luaKeywordsLogic[5]{"and", "false", "not", "or", "true"};
// Besides the language keywords, each language gets two further lists, served as the CustomKeyword
// and CustomFunction classes.
const std::string_view luaCustomKeywords[11]{
    "RUX_Tilemap", "RUX_Sprite",    "RUX_ParticleSystem", "RUX_Text",          "RUX_VertexObject", "RUX_Points",
    "RUX_Lines",   "RUX_LineStrip", "RUX_Triangles",      "RUX_TriangleStrip", "RUX_TriangleFan"};
const std::string_view luaCustomFunctions[79]{
    "rux_del",      "rux_add",      "rux_time",     "rux_get_pos",  "rux_get_rot",  "rux_get_scl",  "rux_get_org",
    "rux_set_pos",  "rux_set_rot",  "rux_set_scl",  "rux_set_org",  "rux_get_col",  "rux_get_tex",  "rux_get_fnt",
    "rux_get_zor",  "rux_get_vis",  "rux_get_bld",  "rux_set_col",  "rux_set_tex",  "rux_set_fnt",  "rux_set_zor",
    "rux_set_vis",  "rux_set_bld",  "rux_spr_gtxr", "rux_spr_glcb", "rux_spr_ggbb", "rux_spr_stxr", "rux_tmp_gcnt",
    "rux_tmp_gtsz", "rux_tmp_gtgp", "rux_tmp_gtts", "rux_tmp_gtid", "rux_tmp_scnt", "rux_tmp_stsz", "rux_tmp_stgp",
    "rux_tmp_stts", "rux_tmp_stid", "rux_txt_gstr", "rux_txt_gchs", "rux_txt_gsty", "rux_txt_glns", "rux_txt_glts",
    "rux_txt_sstr", "rux_txt_schs", "rux_txt_ssty", "rux_txt_slns", "rux_txt_slts", "rux_vxo_gprt", "rux_vxo_gbuf",
    "rux_vxo_gbnd", "rux_vxo_gvxc", "rux_vxo_sprt", "rux_vxo_sbuf", "rux_vxo_gpos", "rux_vxo_gcol", "rux_vxo_gtex",
    "rux_vxo_spos", "rux_vxo_scol", "rux_vxo_stex", "rux_vxo_push", "rux_vxo_clr",  "rux_vxo_resz", "rux_vxo_upd",
    "rux_tmp_sflg", "rux_tmp_gflg", "rux_tmp_terrain", "rux_prop_set", "rux_prop_get",
    "rux_lay_list", "rux_lay_name", "rux_lay_add", "rux_lay_ren", "rux_lay_set", "rux_lay_get", "rux_set_lay",
    "rux_wld_list", "rux_wld_gpos", "rux_wld_nbrs", "rux_wld_move"};

// Words such as "if", "for" and "return" appear in both languages' lists; WordList only reads one
// language's set per call, so they do not clash.
const std::string_view glslKeywordsControlFlow[5]{"do", "else", "for", "if", "while"};
const std::string_view glslKeywordsDefinition[30]{
    "int",   "float", "void",  "bool",  "struct", "const",   "vec2",     "vec3",  "vec4",      "mat2",
    "mat3",  "mat4",  "sampler2D", "buffer", "ivec2", "ivec3", "ivec4",  "bvec2", "bvec3",     "bvec4",
    "in",    "out",   "uniform", "varying", "layout", "flat", "precision", "highp", "mediump", "lowp"};
const std::string_view glslKeywordsExit[3]{"break", "return", "continue"};
const std::string_view glslKeywordsLogic[2]{"false", "true"};
// The GLSL custom keywords are built-in gl_ variable names, and the custom functions below are
// built-in GLSL functions, coloured apart from the keywords.
const std::string_view glslCustomKeywords[90]{
    "gl_BackColor", "gl_BackMaterial", "gl_BackSecondaryColor", "gl_BaseInstance", "gl_BaseVertex",
    "gl_ClipDistance", "gl_ClipPlane", "gl_ClipVertex", "gl_Color", "gl_CullDistance", "gl_DepthRange",
    "gl_DrawID", "gl_EyePlaneQ", "gl_EyePlaneR", "gl_EyePlaneS", "gl_EyePlaneT", "gl_Fog", "gl_FogCoord",
    "gl_FogFragCoord", "gl_FragColor", "gl_FragCoord", "gl_FragData", "gl_FragDepth", "gl_FrontColor",
    "gl_FrontFacing", "gl_FrontMaterial", "gl_FrontSecondaryColor", "gl_GlobalInvocationID",
    "gl_HelperInvocation", "gl_InstanceID", "gl_InvocationID", "gl_Layer", "gl_LightModel", "gl_LightSource",
    "gl_LocalInvocationID", "gl_LocalInvocationIndex", "gl_ModelViewMatrix", "gl_ModelViewMatrixInverse",
    "gl_ModelViewMatrixInverseTranspose", "gl_ModelViewMatrixTranspose", "gl_ModelViewProjectionMatrix",
    "gl_ModelViewProjectionMatrixInverse", "gl_ModelViewProjectionMatrixInverseTranspose",
    "gl_ModelViewProjectionMatrixTranspose", "gl_MultiTexCoord0", "gl_MultiTexCoord1", "gl_MultiTexCoord2",
    "gl_MultiTexCoord3", "gl_MultiTexCoord4", "gl_MultiTexCoord5", "gl_MultiTexCoord6", "gl_MultiTexCoord7",
    "gl_Normal", "gl_NormalMatrix", "gl_NormalScale", "gl_NumWorkGroups", "gl_ObjectPlaneQ", "gl_ObjectPlaneR",
    "gl_ObjectPlaneS", "gl_ObjectPlaneT", "gl_PatchVerticesIn", "gl_Point", "gl_PointCoord", "gl_PointSize",
    "gl_Position", "gl_PrimitiveID", "gl_PrimitiveIDIn", "gl_ProjectionMatrix", "gl_ProjectionMatrixInverse",
    "gl_ProjectionMatrixInverseTranspose", "gl_ProjectionMatrixTranspose", "gl_SampleID", "gl_SampleMask",
    "gl_SampleMaskIn", "gl_SamplePosition", "gl_SecondaryColor", "gl_TessCoord", "gl_TessLevelInner",
    "gl_TessLevelOuter", "gl_TexCoord", "gl_TextureEnvColor", "gl_TextureMatrix", "gl_Vertex", "gl_VertexID",
    "gl_ViewID", "gl_ViewportIndex", "gl_WorkGroupID", "gl_WorkGroupSize", "gl_in", "gl_out"};
const std::string_view glslCustomFunctions[32]{
    "abs", "sign", "floor", "ceil", "fract", "mod", "min",  "max",    "clamp",    "mix",     "step",
    "smoothstep", "exp", "log", "exp2", "log2", "pow", "sqrt", "sin", "cos", "tan", "asin",
    "acos", "atan", "length", "distance", "dot", "cross", "normalize", "reflect", "refract", "texture2D"};

namespace {
// Deduces N from the array type, so the span's length always equals the declared size.
template <std::size_t N> std::span<const std::string_view> List(const std::string_view (&words)[N]) { return words; }
} // namespace

std::span<const std::string_view> WordList(CodeLanguage language, WordClass wordClass) {
    // Every language that is neither None nor Lua gets the GLSL lists.
    const bool lua = language == CodeLanguage::Lua;
    if (language == CodeLanguage::None)
        return {};
    switch (wordClass) {
    // Each case pairs the same class in both languages, though the sizes differ, e.g. 10 Lua and 5
    // GLSL control-flow words.
    case WordClass::ControlFlow: return lua ? List(luaKeywordsControlFlow) : List(glslKeywordsControlFlow);
    case WordClass::Definition: return lua ? List(luaKeywordsDefinition) : List(glslKeywordsDefinition);
    case WordClass::Exit: return lua ? List(luaKeywordsExit) : List(glslKeywordsExit);
    case WordClass::Logic: return lua ? List(luaKeywordsLogic) : List(glslKeywordsLogic);
    case WordClass::CustomKeyword: return lua ? List(luaCustomKeywords) : List(glslCustomKeywords);
    case WordClass::CustomFunction: return lua ? List(luaCustomFunctions) : List(glslCustomFunctions);
    // Count marks the number of classes, not a class, so it yields an empty list just like a value
    // outside the enum.
    case WordClass::Count: break;
    }
    return {};
}

CommentMarkers MarkersOf(CodeLanguage language) {
    switch (language) {
    // Lua has no preprocessor marker, so 0 there means none.
    case CodeLanguage::Lua: return {luaMultiLineCommentBegin, luaMultiLineCommentEnd, luaSingleLineComment, 0};
    case CodeLanguage::GLSL:
        return {glslMultiLineCommentBegin, glslMultiLineCommentEnd, glslSingleLineComment, glslPreprocessor};
    case CodeLanguage::None: break;
    }
    // None, and any value outside the listed cases, gets all markers empty.
    return {};
}

CodeLanguage LanguageOfPath(const std::filesystem::path& path) {
    // The comparison is exact and case-sensitive: "a.lua" is Lua, while "a.LUA" or a path without
    // an extension gives None.
    const std::string ext = path.extension().string();
    if (ext == ".lua")
        return CodeLanguage::Lua;
    if (ext == ".glsl")
        return CodeLanguage::GLSL;
    return CodeLanguage::None;
}

} // namespace rux
