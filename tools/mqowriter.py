"""Model text for the generators of the demo and the kit: a mesh that knows each face's front,
material lines, the model file itself (MQO text, with the bone fields and the animation chunks
of the bone-animation files) and flat pictures of the overlay square.

Faces are wound clockwise as seen from their front, the side the engine draws."""
from meshgen import add, cross, dot, mul, sub


class Mesh:
    def __init__(self):
        self.vertices = []  # (position, bone or None)
        self.faces = []     # (material, [indices], [uv] or None)
        self.bone = None

    def vertex(self, p):
        self.vertices.append((p, self.bone))
        return len(self.vertices) - 1

    def face(self, material, indices, inside, uvs=None):
        """Adds a face wound so that its front looks away from `inside`."""
        p = [self.vertices[i][0] for i in indices]
        normal = cross(sub(p[0], p[1]), sub(p[0], p[2]))
        centre = mul(p[0], 1.0 / len(p))
        for q in p[1:]:
            centre = add(centre, mul(q, 1.0 / len(p)))
        if dot(normal, sub(inside, centre)) < 0:
            indices = list(reversed(indices))
            uvs = list(reversed(uvs)) if uvs else None
        self.faces.append((material, list(indices), uvs))

    def front_face(self, material, indices, uvs=None):
        """A flat face whose corners are already clockwise as seen from its front."""
        self.faces.append((material, list(indices), uvs))


def fmt(x):
    text = ('%.4f' % x).rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


def material_line(m):
    name, colour = m[0], m[1]
    options = m[2] if len(m) > 2 else {}
    line = '\t"%s" shader(3) col(%s)' % (name, ' '.join('%.3f' % c for c in colour))
    # The light shines along the view: a face turned to the camera takes the whole diffuse part,
    # one seen edge-on none. Solids get most of their colour from it, so they read as volumes;
    # ambient (a quarter counts) and a little emissive keep the faces in shadow from going black.
    line += ' dif(%.3f) amb(%.3f) emi(%.3f) spc(%.3f) power(%.2f)' % (
        options.get('dif', 0.7), options.get('amb', 0.6), options.get('emi', 0.15),
        options.get('spc', 0.0), options.get('power', 5.0))
    if 'tex' in options:
        line += ' tex("%s")' % options['tex']
    return line


def write_model(path, object_name, materials, mesh, extra=''):
    lines = ['Metasequoia Document', 'Format Text Ver 1.0', '']
    lines.append('Material %d {' % len(materials))
    lines.extend(material_line(m) for m in materials)
    lines.append('}')
    lines.append('Object "%s" {' % object_name)
    lines.append('\tdepth 0')
    lines.append('\tvisible 15')
    lines.append('\tfacet 59.5')
    lines.append('\tvertex %d {' % len(mesh.vertices))
    for p, bone in mesh.vertices:
        line = '\t\t%s %s %s' % (fmt(p[0]), fmt(p[1]), fmt(p[2]))
        if bone is not None:
            # B at token 3, P at 7, W at 11: P(-1) keeps the bone whole.
            line += ' B(%d) P(-1) W(1)' % bone
        lines.append(line)
    lines.append('\t}')
    lines.append('\tface %d {' % len(mesh.faces))
    for material, indices, uvs in mesh.faces:
        line = '\t\t%d V(%s) M(%d)' % (len(indices), ' '.join(str(i) for i in indices), material)
        if uvs:
            line += ' UV(%s)' % ' '.join('%s %s' % (fmt(u), fmt(v)) for u, v in uvs)
        lines.append(line)
    lines.append('\t}')
    lines.append('}')
    if extra:
        lines.append(extra.rstrip('\n'))
    lines.append('Eof')
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write('\n'.join(lines) + '\n')


def bone_block(frames):
    """A bone's frames; the file lists each row-vector matrix column by column."""
    lines = ['\tbone {']
    for m in frames:
        lines.append('\t\t' + ' '.join(fmt(m[r][c]) for c in range(4) for r in range(4)))
    lines.append('\t}')
    return lines


# ---------------------------------------------------------------------------------------------
# Flat pictures of the overlay square (-50..50 on both axes, whatever the window's shape)


def overlay_quad(mesh, material, left, bottom, right, top, uv=True):
    a = mesh.vertex((left, top, 0.0))
    b = mesh.vertex((right, top, 0.0))
    c = mesh.vertex((right, bottom, 0.0))
    d = mesh.vertex((left, bottom, 0.0))
    uvs = [(0, 0), (1, 0), (1, 1), (0, 1)] if uv else None
    mesh.front_face(material, [a, b, c, d], uvs)

