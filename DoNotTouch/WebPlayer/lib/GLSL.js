// GLSL: the shader program of both flavours (ToonGLSL.js is this same file). A directional
// light shines along the view; the flavour chooses how it falls on a surface (useLightBands):
// "smooth" lights ambient, diffuse, emissive and a specular term where the normal faces the eye;
// "toon" cuts the light into three flat bands, leans the shadow band towards the material's toon
// colour and makes the highlight one hard spot where the surface faces the eye.
(function (Varirer) {
"use strict";

var VERTEX_SHADER = [
  "attribute vec3 a_position;",
  "attribute vec3 a_normal;",
  "attribute vec2 a_uv;",
  "uniform mat4 u_world;",
  "uniform mat4 u_wvp;",
  "varying vec3 v_normal;",
  "varying vec2 v_uv;",
  "void main() {",
  // Row-vector matrices uploaded row by row read as their transposes: M^T * p == p * M.
  "  gl_Position = u_wvp * vec4(a_position, 1.0);",
  "  gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;",
  "  v_normal = (u_world * vec4(a_normal, 0.0)).xyz;",
  "  v_uv = a_uv;",
  "}"
].join("\n");

// The light on a surface from d, the light's cosine: rgb from the material's uniforms.
var LIGHT_BANDS = {
  smooth: [
    "  vec3 rgb = u_color.rgb * (u_diffuse * d + u_ambient + vec3(u_emissive));",
    "  if (u_specular.r + u_specular.g + u_specular.b > 0.0 && d > 0.0) {",
    "    rgb += u_specular.rgb * pow(d, max(u_power, 1.0));",
    "  }"
  ],
  toon: [
    "  float band = d > 0.6 ? 1.0 : (d > 0.25 ? 0.6 : 0.0);",
    "  vec3 rgb = u_color.rgb * (u_diffuse * band + u_ambient + vec3(u_emissive));",
    "  bool toon = u_toonColor.r + u_toonColor.g + u_toonColor.b > 0.0;",
    "  if (band == 0.0 && toon) rgb = mix(rgb, u_toonColor * u_color.rgb, 0.5);",
    "  if (u_specular.r + u_specular.g + u_specular.b > 0.0 && d > 0.97) rgb += u_specular.rgb * 0.5;"
  ]
};
var lightBands = "smooth";

// The flavour's light: "smooth" or "toon".
function useLightBands(name) {
  if (!Object.prototype.hasOwnProperty.call(LIGHT_BANDS, name)) throw new Error("no light bands " + name);
  lightBands = name;
}

var FRAGMENT_LINES = [
  "precision mediump float;",
  "uniform vec3 u_light;",
  "uniform vec4 u_color;",
  "uniform vec3 u_ambient;",
  "uniform vec4 u_specular;",
  "uniform float u_diffuse;",
  "uniform float u_emissive;",
  "uniform float u_power;",
  "uniform vec3 u_toonColor;",
  "uniform bool u_useTexture;",
  "uniform sampler2D u_texture;",
  "varying vec3 v_normal;",
  "varying vec2 v_uv;",
  "void main() {",
  "  float len2 = dot(v_normal, v_normal);",
  "  vec3 n = len2 > 0.0 ? v_normal * inversesqrt(len2) : vec3(0.0);",
  // Model normals point into the solid and the light runs along the view, so a face that looks
  // at the camera has its normal along the light.
  "  float d = max(dot(n, u_light), 0.0);",
  "LIGHT_BANDS",
  "  vec4 colour = vec4(clamp(rgb, 0.0, 1.0), u_color.a);",
  "  if (u_useTexture) colour *= texture2D(u_texture, v_uv);",
  "  gl_FragColor = colour;",
  "}"
];

function fragmentShader() {
  var lines = [];
  FRAGMENT_LINES.forEach(function (line) {
    lines = lines.concat(line === "LIGHT_BANDS" ? LIGHT_BANDS[lightBands] : [line]);
  });
  return lines.join("\n");
}

function compileShader(gl, type, source) {
  var shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
    throw new Error("shader: " + gl.getShaderInfoLog(shader));
  }
  return shader;
}

// The program with its attribute and uniform locations.
function createShaderProgram(gl) {
  var program = gl.createProgram();
  gl.attachShader(program, compileShader(gl, gl.VERTEX_SHADER, VERTEX_SHADER));
  gl.attachShader(program, compileShader(gl, gl.FRAGMENT_SHADER, fragmentShader()));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
    throw new Error("program: " + gl.getProgramInfoLog(program));
  }
  var names = ["u_world", "u_wvp", "u_light", "u_color", "u_ambient", "u_specular", "u_diffuse",
               "u_emissive", "u_power", "u_toonColor", "u_useTexture", "u_texture"];
  var result = { program: program, uniforms: {}, attributes: {} };
  names.forEach(function (name) { result.uniforms[name] = gl.getUniformLocation(program, name); });
  ["a_position", "a_normal", "a_uv"].forEach(function (name) {
    result.attributes[name] = gl.getAttribLocation(program, name);
  });
  return result;
}

Varirer.createShaderProgram = createShaderProgram;
Varirer.useLightBands = useLightBands;
})(window.Varirer = window.Varirer || {});
