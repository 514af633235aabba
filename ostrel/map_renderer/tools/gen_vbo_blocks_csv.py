#!/usr/bin/python3
# Writes tests/data/vbo_blocks.csv: random scripts of block allocations and
# releases replayed on an independent model of a graphic buffer's free
# blocks (a list kept sorted by size, then start; a release merges only with
# its neighbours in that order), for the graphic buffer's block test.
#   /usr/bin/python3 tools/gen_vbo_blocks_csv.py > tests/data/vbo_blocks.csv
# Each script starts from one free block (0, 8192). Rows:
#   script,step,op,arg,result_start,result_size,free
# op "alloc" (arg: bytes needed; result the block, or -1,-1 on failure) or
# "free" (arg: the step whose block is given back); free lists the free set
# after the step as start:size pairs separated by blanks, in set order.
import bisect
import random

TOTAL = 8192


class Model:
    def __init__(self):
        self.free = [(TOTAL, 0)]  # (size, start), sorted
        self.free_bytes = TOTAL

    def release(self, start, size):
        if size == 0:
            return
        bisect.insort(self.free, (size, start))
        i = self.free.index((size, start))
        merged = (start, size)
        changed = False

        def adjacent(a, b):  # (start, size) pairs
            return a[0] + a[1] == b[0] or b[0] + b[1] == a[0]

        removed = []
        if i > 0:
            p = (self.free[i - 1][1], self.free[i - 1][0])
            if adjacent(p, merged):
                merged = (min(p[0], merged[0]), p[1] + merged[1])
                removed.append((p[1], p[0]))
                changed = True
        if i + 1 < len(self.free):
            n = (self.free[i + 1][1], self.free[i + 1][0])
            if adjacent(n, (start, size)):
                merged = (min(n[0], merged[0]), n[1] + merged[1])
                removed.append((n[1], n[0]))
                changed = True
        for r in removed:
            self.free.remove(r)
        if changed:
            self.free.remove((size, start))
            bisect.insort(self.free, (merged[1], merged[0]))
        self.free_bytes += size

    def allocate(self, need):
        if need == 0:
            return (0, 0)
        if self.free_bytes < need:
            return None
        i = bisect.bisect_left(self.free, (need, -1))
        if i == len(self.free):
            return None
        size, start = self.free.pop(i)
        self.free_bytes -= size
        if size > need:
            self.release(start + need, size - need)
        return (start, need)


def main():
    rng = random.Random(80)
    print("script,step,op,arg,result_start,result_size,free")
    for script in range(12):
        m = Model()
        held = {}
        for step in range(60):
            if held and rng.random() < 0.45:
                k = rng.choice(sorted(held))
                s, n = held.pop(k)
                m.release(s, n)
                op, arg, res = "free", k, (s, n)
            else:
                need = 32 * rng.randint(1, 40)
                got = m.allocate(need)
                op, arg = "alloc", need
                res = got if got else (-1, -1)
                if got:
                    held[step] = got
            free = " ".join("%d:%d" % (st, sz) for sz, st in m.free)
            print("%d,%d,%s,%d,%d,%d,%s" % (script, step, op, arg, res[0], res[1], free))


main()
