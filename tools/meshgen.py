"""Geometry shared by the generators of the project's model files (DoNotTouch, the demo and the
kit): three-component vector helpers, solids (box, upright prism, cone) for any mesh that offers
`vertex(point) -> index` and `face(material, indices, inside)`, and flat outlines."""
import math


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    return mul(a, 1.0 / math.sqrt(dot(a, a)))


def box(mesh, material, centre, half):
    """Six faces around centre, half-sizes half, each turned away from the centre."""
    hx, hy, hz = half
    idx = {}
    for sx in (-1, 1):
        for sy in (-1, 1):
            for sz in (-1, 1):
                idx[(sx, sy, sz)] = mesh.vertex((centre[0] + sx * hx, centre[1] + sy * hy,
                                                 centre[2] + sz * hz))
    for axis in range(3):
        for side in (-1, 1):
            corners = []
            for a, b in ((-1, -1), (-1, 1), (1, 1), (1, -1)):
                key = [0, 0, 0]
                key[axis] = side
                others = [k for k in range(3) if k != axis]
                key[others[0]] = a
                key[others[1]] = b
                corners.append(idx[tuple(key)])
            mesh.face(material, corners, centre)


def prism(mesh, material, start, length, radius, sides=8):
    """A closed upright tube of `sides` sides from start upwards."""
    ring0, ring1 = [], []
    for k in range(sides):
        a = 2 * math.pi * k / sides
        offset = (radius * math.cos(a), 0.0, radius * math.sin(a))
        ring0.append(mesh.vertex(add(start, offset)))
        ring1.append(mesh.vertex(add(start, add(offset, (0.0, length, 0.0)))))
    inside = add(start, (0.0, length / 2, 0.0))
    for k in range(sides):
        n = (k + 1) % sides
        mesh.face(material, [ring0[k], ring0[n], ring1[n], ring1[k]], inside)
    for ring in (ring0, ring1):
        for k in range(1, sides - 1):
            mesh.face(material, [ring[0], ring[k], ring[k + 1]], inside)


def cone(mesh, material, base, length, radius, sides=10):
    """A closed upright cone of `sides` sides standing on base."""
    apex = mesh.vertex(add(base, (0.0, length, 0.0)))
    ring = [mesh.vertex(add(base, (radius * math.cos(2 * math.pi * k / sides), 0.0,
                                   radius * math.sin(2 * math.pi * k / sides))))
            for k in range(sides)]
    inside = add(base, (0.0, length / 4, 0.0))
    for k in range(sides):
        mesh.face(material, [ring[k], ring[(k + 1) % sides], apex], inside)
    for k in range(1, sides - 1):
        mesh.face(material, [ring[0], ring[k], ring[k + 1]], inside)


def rounded_rect(w, h, r, steps=4):
    """The outline (x, y) of a w x h rectangle about the origin with corners rounded by r."""
    points = []
    corners = ((w / 2 - r, h / 2 - r, 0), (-w / 2 + r, h / 2 - r, 90),
               (-w / 2 + r, -h / 2 + r, 180), (w / 2 - r, -h / 2 + r, 270))
    for cx, cy, start in corners:
        for k in range(steps + 1):
            a = math.radians(start + 90.0 * k / steps)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points  # counter-clockwise seen from the front


def ball(mesh, material, centre, radii, rings=6, sides=10, bump=None):
    """A closed ball of `rings` bands and `sides` segments around centre with half-sizes radii;
    bump(ring, side) -> factor, when given, pushes each vertex in or out for an uneven surface."""
    top = mesh.vertex(add(centre, (0.0, radii[1], 0.0)))
    bottom = mesh.vertex(add(centre, (0.0, -radii[1], 0.0)))
    grid = []
    for r in range(1, rings):
        polar = math.pi * r / rings
        row = []
        for s in range(sides):
            a = 2 * math.pi * s / sides
            f = bump(r, s) if bump else 1.0
            row.append(mesh.vertex(add(centre, (radii[0] * f * math.sin(polar) * math.cos(a),
                                                radii[1] * f * math.cos(polar),
                                                radii[2] * f * math.sin(polar) * math.sin(a)))))
        grid.append(row)
    for s in range(sides):
        n = (s + 1) % sides
        mesh.face(material, [top, grid[0][s], grid[0][n]], centre)
        mesh.face(material, [bottom, grid[-1][n], grid[-1][s]], centre)
        for r in range(len(grid) - 1):
            mesh.face(material, [grid[r][s], grid[r + 1][s], grid[r + 1][n], grid[r][n]], centre)
