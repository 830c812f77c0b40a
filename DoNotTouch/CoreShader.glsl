#version 330 core
// The engine's one shader file. The program compiles it four times, with one of VS, VS_RIGID,
// PS and PS_TEX defined: the vertex program, the same without the skinning (for draw groups none
// of whose vertices is weighted to a bone, where the skinning would leave every vertex as it is),
// the plain pixel program and the textured pixel program.
//
// Constant registers (160 vec4 at binding 0, shared by both stages):
//   0-3     world matrix, transposed (register k is column k)
//   4-7     world * view * projection, transposed
//   8-151   bone palette: 36 matrices of 4 registers, stored row by row
//   152     light direction (x, y, z, 0), normalized; 153 the same again
//   154     diffuse colour (r, g, b, a)
//   155     ambient colour (already scaled)
//   156     specular colour (rgb), alpha in w
//   157.x   diffuse factor
//   158.x   emissive factor
//   159.x   specular power
// Matrices are row-vector matrices: a point p is transformed as p * M.

layout(std140) uniform Constants {
  vec4 c[160];
};

mat4 ColumnsAt(int r) { return mat4(c[r], c[r + 1], c[r + 2], c[r + 3]); }

#if defined(VS) || defined(VS_RIGID)
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;
in vec4 BONE;
in vec4 WEIGHT;

out vec3 vNormal;
out vec2 vTexcoord;

// Bone b as stored row by row: the columns of the mat4 are its rows, so M * v == v * bone.
vec4 ByBone(int b, vec4 v) { return mat4(c[8 + b * 4], c[9 + b * 4], c[10 + b * 4], c[11 + b * 4]) * v; }

void main() {
  vec4 position = vec4(POSITION, 1.0);
  vec4 normal = vec4(NORMAL, 0.0);
#ifdef VS
  // Skinning: index -1 (or any index outside the palette) is no bone; what the bones do not
  // claim of the weight stays at rest.
  vec4 skinnedPosition = vec4(0.0);
  vec4 skinnedNormal = vec4(0.0);
  float claimed = 0.0;
  // Most vertices have no bone at all (every index -1 or weight 0): the loop is skipped.
  vec4 used = step(vec4(-0.5), BONE) * abs(sign(WEIGHT));
  int bones = dot(used, vec4(1.0)) > 0.0 ? 4 : 0;
  for (int k = 0; k < bones; ++k) {
    int b = int(floor(BONE[k] + 0.5));
    float w = WEIGHT[k];
    if (b < 0 || b >= 36 || w == 0.0) continue;
    skinnedPosition += w * ByBone(b, position);
    skinnedNormal += w * ByBone(b, normal);
    claimed += w;
  }
  if (claimed > 0.0) {
    position = skinnedPosition + (1.0 - claimed) * position;
    normal = skinnedNormal + (1.0 - claimed) * normal;
  }
#endif
  gl_Position = position * ColumnsAt(4);
  // The projections put depth in 0..1; OpenGL clips to -w..w.
  gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
  vNormal = (normal * ColumnsAt(0)).xyz;
  vTexcoord = TEXCOORD;
}
#endif

#if defined(PS) || defined(PS_TEX)
in vec3 vNormal;
in vec2 vTexcoord;
out vec4 fragColour;

// A directional light shining along the view: ambient, diffuse, emissive and a specular term
// (the light and the eye share the direction, so the highlight is where the face looks at the eye
// and the specular factor is the diffuse one raised to the power).
//
// Faces are wound as the modeller writes them, clockwise seen from their front; the culling keeps
// those that show clockwise on screen. The model normal (p0 - p1) x (p0 - p2) of such a face
// points behind it, into the solid. The light direction is the direction the camera looks in, so
// a face that looks at the camera has its normal along the light: the diffuse term is the cosine
// between the two, and faces turned away from the light get none.
vec4 Lit() {
  float len2 = dot(vNormal, vNormal);
  vec3 n = len2 > 0.0 ? vNormal * inversesqrt(len2) : vec3(0.0);
  float diffuse = max(dot(n, c[152].xyz), 0.0);
  vec4 colour = c[154];
  vec3 rgb = colour.rgb * (c[157].x * diffuse + c[155].rgb + vec3(c[158].x));
  // Materials without specular (most) skip the power.
  if (c[156].r + c[156].g + c[156].b > 0.0 && diffuse > 0.0) {
    rgb += c[156].rgb * pow(diffuse, max(c[159].x, 1.0));
  }
  return vec4(clamp(rgb, 0.0, 1.0), colour.a);
}
#endif

#ifdef PS
void main() { fragColour = Lit(); }
#endif

#ifdef PS_TEX
uniform sampler2D tex0;
void main() { fragColour = Lit() * texture(tex0, vTexcoord); }
#endif
