// Ripples the picture sideways over time and tints it.
uniform sampler2D texture;
uniform float time;
uniform vec3 tint;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    uv.x += sin(uv.y * 12.0 + time * 3.0) * 0.04;
    vec4 c = texture2D(texture, uv) * gl_Color;
    gl_FragColor = vec4(c.rgb * tint, c.a);
}
