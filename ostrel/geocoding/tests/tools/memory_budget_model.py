#!/usr/bin/env python3
"""Model of the locator index memory budget, for the C++ budget test.

Plays a scripted sequence of cache hits and misses over three model
consumers against a model of the manager's size setting and management
pass, and writes the limits of every consumer after each pass.

    memory_budget_model.py > ../data/memory_budget_passes.txt

The consumers and the script are the ones the C++ test rebuilds
(memory_manager_test.cpp): a consumer keeps whole blocks of cost c; a miss
adds a block up to its maximum, and a block past the limit only when it
holds less than one; a new limit drops whole blocks down to it; a
consumer without a cache keeps a limit of 0.
"""

MIB = 1048576


class Consumer:
    def __init__(self, unadjustable, maximum, block, limit):
        self.u = unadjustable
        self.max = maximum
        self.c = block
        self.used = 0
        self.limit = limit

    def touch(self, miss):
        if miss:
            self.used = min(self.max, self.used + self.c, max(self.limit, self.c))

    def set_limit(self, limit):
        if self.max == 0:
            return 0  # nothing adjustable: the limit in force stays 0
        self.limit = limit
        self.used = min(self.used, (limit // self.c) * self.c)
        return limit


class Manager:
    def __init__(self):
        self.consumers = []  # [consumer, hits, misses, hits_last, misses_last]
        self.requests = 0
        self.free = 0
        self.size = 1073741824
        self.passes = []

    def add(self, consumer):
        self.consumers.append([consumer, 0, 0, 0, 0])

    def set_memory_size(self, size):
        if size == self.size:
            return
        u = sum(c[0].u for c in self.consumers)
        m = sum(c[0].max for c in self.consumers)
        self.size = max(size, u + 20971520)
        self.free = self.size - u
        if m == 0:
            return
        budget = int((self.size - u) * 0.8)
        ratio = budget / m
        for entry in self.consumers:
            limit = int(entry[0].max * ratio) & 0xFFFFFFFF
            if limit:
                self.free -= entry[0].set_limit(limit)

    def cache_hit(self, index, hit):
        if index >= len(self.consumers):
            return
        self.consumers[index][1 if hit else 2] += 1
        self.requests += 1
        if self.requests % 10000 == 0:
            self.management()
            self.passes.append([e[0].limit for e in self.consumers])

    def management(self):
        active = [e for e in self.consumers if e[0].max != 0]
        committed = sum(e[0].u for e in self.consumers) + sum(e[0].limit for e in active)
        self.free = self.size - committed
        if self.free <= 0:
            for e in active:
                c = e[0]
                if c.used < c.limit:
                    old = c.limit
                    self.free += old - c.set_limit(c.used)
        if self.free > 0:
            if active:
                share = max(int(self.free / (2 * len(active))), MIB)
                for e in self.consumers:
                    if self.free <= 0:
                        break
                    c = e[0]
                    if e[2] != 0 and c.used >= c.limit and c.used < c.max:
                        self.free += c.used - c.set_limit(min(c.used + share, 0xFFFFFFFF))
        else:
            ratios = []
            needy = 0
            for e in self.consumers:
                dm = (e[2] - e[4]) & 0xFFFFFFFF
                dh = (e[1] - e[3]) & 0xFFFFFFFF
                r = 1e100
                if dm != 0 and dh + dm > 100:
                    r = dh / dm
                ratios.append(r)
                if r < 5.0:
                    needy += 1
            if needy:
                for e, r in zip(self.consumers, ratios):
                    c = e[0]
                    if c.max != 0 and r >= 5.0 and c.used > MIB:
                        self.free += c.used - c.set_limit(c.used - MIB)
                if self.free > 0:
                    inc = int(self.free / needy)
                    for e, r in zip(self.consumers, ratios):
                        if r < 5.0:
                            c = e[0]
                            self.free += c.used - c.set_limit(min(c.used + inc, 0xFFFFFFFF))
        for e in self.consumers:
            e[3] = e[1]
            e[4] = e[2]


def lcg(x):
    return (x * 1103515245 + 12345) & 0x7FFFFFFF


def main():
    manager = Manager()
    consumers = [Consumer(2 * MIB, 40 * MIB, 256 * 1024, 4 * MIB),
                 Consumer(1 * MIB, 12 * MIB, 64 * 1024, 2 * MIB),
                 Consumer(3 * MIB, 0, 1, 0)]
    for c in consumers:
        manager.add(c)
    manager.set_memory_size(30 * MIB)
    # Phases of (hit percentage per consumer): the first consumer misses
    # most, then the second, then both do well.
    phases = [(60, 97, 50), (98, 40, 50), (99, 99, 50), (30, 30, 50)]
    x = 131
    for phase in phases:
        for _ in range(60000):
            x = lcg(x)
            index = (x >> 16) % 4  # 3: an index no consumer has
            x = lcg(x)
            if index < 3:
                hit = ((x >> 16) % 100) < phase[index]
                consumers[index].touch(not hit)
            else:
                hit = True
            manager.cache_hit(index, hit)
    print('# limits of consumers 0, 1, 2 after each management pass')
    print('# made by: tests/tools/memory_budget_model.py > tests/data/memory_budget_passes.txt')
    for limits in manager.passes:
        print(' '.join(str(v) for v in limits))


if __name__ == '__main__':
    main()
