# Writes marker_shapes.csv: the vertices of the simple marker shapes, worked
# out here from the shape descriptions alone (python3 marker_shapes.py >
# marker_shapes.csv). The tests compare the built polygons with these.
import math

def circle(s):
    r = s / 2
    if s <= 1:
        g, n = math.pi / 2, 4
    else:
        g = 2 * math.acos(1 - 0.5 / s)
        n = int(math.floor(2 * math.pi / g + 0.5))
    return [(r * math.cos(i * g), -r * math.sin(i * g)) for i in range(n)]

def cross(s):
    r = s / 2
    h = 0.1 * s if 0.2 * s > 1.5 else 0.75
    return [(h, r), (h, h), (r, h), (r, -h), (h, -h), (h, -r), (-h, -r), (-h, -h), (-r, -h), (-r, h), (-h, h), (-h, r)]

def x(s):
    r = s / 2
    h = 0.2 * s * math.sqrt(0.5) if 0.2 * s > 1.5 else 0.75 * math.sqrt(2)
    return [(0, h), (r - h, r), (r, r - h), (h, 0), (r, h - r), (r - h, -r), (0, -h), (h - r, -r), (-r, h - r), (-h, 0), (-r, r - h), (h - r, r)]

def triangle(s):
    f = s / math.sqrt(3)
    return [(-f, -s / 3), (0, 2 * s / 3), (f, -s / 3)]

def square(s):
    r = s / 2
    return [(-r, -r), (-r, r), (r, r), (r, -r)]

def diamond(s):
    r = s / 2
    return [(-r, 0), (0, r), (r, 0), (0, -r)]

cases = [("circle", 1, circle), ("circle", 8, circle), ("circle", 20, circle), ("circle", 100, circle),
         ("cross", 5, cross), ("cross", 20, cross), ("x", 5, x), ("x", 20, x),
         ("triangle", 9, triangle), ("square", 6, square), ("diamond", 6, diamond)]
print("style,size,index,x,y")
for name, size, shape in cases:
    for i, (vx, vy) in enumerate(shape(size)):
        print("%s,%d,%d,%.17g,%.17g" % (name, size, i, vx, vy))
