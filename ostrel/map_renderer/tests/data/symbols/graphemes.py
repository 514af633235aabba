# Writes graphemes.csv: for each label text, the graphemes (Python regex
# \X) with their white-space flag, and the line ends, the count of graphemes
# up to the end of each line (line feeds are no graphemes). python3 graphemes.py
import regex

texts = ["a b", "ab\n\ncd", "x\ny", "\u00e9t\u00e9", "eq\u0301"]
with open("graphemes.csv", "w") as out:
    out.write("text,white_space,line_ends\n")
    for t in texts:
        ends, flags, count = [], [], 0
        for line in t.split("\n"):
            g = regex.findall(r"\X", line)
            count += len(g)
            flags += ["1" if c[0].isspace() else "0" for c in g]
            ends.append(str(count))
        out.write("%s,%s,%s\n" % (t.encode("unicode_escape").decode(), "".join(flags), " ".join(ends)))
