"""Checks the trace of the game's spoken-orders run (GameTest.sh, voice-orders) read from standard input.

The selection's positions are traced when the squad is selected ("selected unit"), at every spoken order
("ordered unit", at "move", "stop" and "line formation") and at the end ("finally unit"). The squad must
walk after "move" and the click, halt after "stop", and stand in a line after "line formation"
that it did not stand in before. Prints "ok", or the failure and exits non-zero.
"""
import math
import sys


def traces(lines):
    """The positions (x, z) of each trace in order, one list per trace."""
    snaps, current = [], None
    for line in lines:
        words = line.split()
        if len(words) == 7 and words[0] in ("selected", "ordered", "finally") and words[1] == "unit":
            if current is None or current[0] != words[0] or int(words[2]) == 0:
                current = (words[0], [])
                snaps.append(current)
            current[1].append((float(words[4]), float(words[6])))
    return [points for _, points in snaps]


def off_line(points):
    """The farthest any point lies from the line through the two points farthest apart."""
    a, b = max(((p, q) for p in points for q in points), key=lambda pq: math.dist(*pq))
    length = math.dist(a, b)
    return max(abs((b[0] - a[0]) * (a[1] - p[1]) - (a[0] - p[0]) * (b[1] - a[1])) / length for p in points)


def main():
    at = traces(sys.stdin.read().splitlines())
    if len(at) != 5 or len(at[0]) < 2 or any(len(points) != len(at[0]) for points in at):
        sys.exit("the squad in 5 traces wanted (selected, move, stop, line formation, finally), got %r" % at)
    selected, _, stop, formation, final = at
    walked = [math.dist(p, q) for p, q in zip(selected, stop)]
    if min(walked) <= 0.5:
        sys.exit("the squad did not walk after move and the click: %r" % walked)
    # A stopped unit ends the step it is on (at most a tile's diagonal); walking on, it would have gone as
    # far in the 200 frames to the next order as it went in the 40 before "stop" many times over.
    after_stop = [math.dist(p, q) for p, q in zip(stop, formation)]
    if max(after_stop) >= 1.5:
        sys.exit("the squad did not stop: %r" % after_stop)
    if off_line(formation) <= 1.0:
        sys.exit("the squad stood in a line before the order: %r" % formation)
    if off_line(final) >= 0.5:
        sys.exit("the squad is not in a line: %r" % final)
    print("ok")


main()
