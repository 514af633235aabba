#!/usr/bin/env python3
"""Writes the QML reference of "Torvik.Runtime" 10.26: one page per
registered type under docs/qml/ and an index, from the plug-in's type
description (plugins.qmltypes, which the build writes from the
registrations) and the header comments of the wrapper classes.

    make_qml_reference.py <qml-folder> <wrapper-sources> <output-folder>

<qml-folder> holds Torvik/Runtime/plugins.qmltypes (the build's imports
folder), <wrapper-sources> is api/TorvikRuntimeLib. The pages are
generated: a CTest reruns this script and fails on any difference from the
committed ones, so change the wrappers or this script, never the pages.
"""
import os
import re
import sys

MODULE = "Torvik.Runtime"
VERSION = "10.26"


def tokens(text):
    pattern = re.compile(r'\s+|//[^\n]*|"(?:\\.|[^"\\])*"|[{}\[\]:;,]|[^\s{}\[\]:;,"]+')
    for match in pattern.finditer(text):
        token = match.group(0)
        if token.isspace() or token.startswith("//"):
            continue
        yield token


class Parser:
    """The subset of QML the type description is written in: objects of
    typed blocks with name: value members, values being strings, numbers,
    booleans, lists and maps."""

    def __init__(self, text):
        self.items = list(tokens(text))
        self.at = 0

    def peek(self):
        return self.items[self.at] if self.at < len(self.items) else None

    def take(self, expected=None):
        token = self.items[self.at]
        if expected is not None and token != expected:
            raise ValueError("expected %s, found %s" % (expected, token))
        self.at += 1
        return token

    def value(self):
        token = self.take()
        if token == "[":
            values = []
            while self.peek() != "]":
                values.append(self.value())
                if self.peek() == ",":
                    self.take()
            self.take("]")
            return values
        if token == "{":
            values = {}
            while self.peek() != "}":
                key = self.value()
                self.take(":")
                values[key] = self.value()
                if self.peek() in (",", ";"):
                    self.take()
            self.take("}")
            return values
        if token.startswith('"'):
            return bytes(token[1:-1], "utf-8").decode("unicode_escape")
        if token in ("true", "false"):
            return token == "true"
        return int(token) if re.fullmatch(r"-?\d+", token) else token

    def block(self):
        kind = self.take()
        self.take("{")
        members, children = {}, []
        while self.peek() != "}":
            name = self.take()
            if self.peek() == "{":
                self.at -= 1
                children.append(self.block())
                continue
            self.take(":")
            members[name] = self.value()
            if self.peek() == ";":
                self.take()
        self.take("}")
        return {"kind": kind, "members": members, "children": children}

    def module(self):
        while self.peek() == "import":
            self.take()
            self.take()
            self.take()
        return self.block()


def header_comments(source_dir):
    """The leading comment of each wrapper header, by the classes it declares."""
    comments = {}
    for root, _, files in sorted(os.walk(source_dir)):
        for name in sorted(files):
            if not name.endswith(".h"):
                continue
            with open(os.path.join(root, name), encoding="utf-8") as f:
                text = f.read()
            lines = []
            for line in text.splitlines():
                if not line.startswith("//"):
                    break
                lines.append(line[2:].strip())
            comment = " ".join(l for l in lines if l)
            for cls in re.findall(r"^class\s+(?:\w+\s+)?(Qml\w+)\s*(?::|\{)", text, re.MULTILINE):
                comments.setdefault(cls, comment)
    return comments


def qml_type(t, qml_names):
    if t.startswith("QmlEnums::"):
        return "Enums." + t[len("QmlEnums::"):]
    t = qml_names.get(t, t)
    return {"QString": "string", "QStringList": "list<string>", "QVariant": "var", "QVariantMap": "object",
            "QVariantList": "list", "QObject": "QtObject", "QUrl": "url", "QColor": "color"}.get(t, t)


def param_text(children, qml_names):
    return ", ".join("%s %s" % (qml_type(p["members"].get("type", "var"), qml_names), p["members"]["name"])
                     for p in children if p["kind"] == "Parameter")


def example(name, component, qml_names):
    m = component["members"]
    if m.get("isSingleton"):
        return "import %s %s\n\nItem {\n    Component.onCompleted: console.log(%s.objectName)\n}" % (MODULE, VERSION, name)
    if m.get("isCreatable") is False:
        return ("import %s %s\n\n// Not made in QML: the runtime hands %s objects out;\n"
                "// read them as any object, for instance\n//   console.log(value.objectType)" % (MODULE, VERSION, name))
    writable = [p["members"] for p in component["children"]
                if p["kind"] == "Property" and not p["members"].get("isReadonly")]
    samples = {"bool": "true", "string": '"text"', "int": "1", "double": "1.0", "real": "1.0"}
    line = ""
    for kind in samples:
        for p in writable:
            if qml_type(p.get("type"), qml_names) == kind and not p.get("isList") and not line:
                line = "\n    %s: %s" % (p["name"], samples[kind])
    return "import %s %s\n\n%s {\n    id: example%s\n}" % (MODULE, VERSION, name, line)


def page(name, component, comment, qml_names):
    m = component["members"]
    out = ["<!-- Generated by api/tools/make_qml_reference.py from plugins.qmltypes and the wrapper headers;"
           " do not edit. -->", "# %s" % name, ""]
    kind = "singleton" if m.get("isSingleton") else "uncreatable" if m.get("isCreatable") is False else "creatable"
    out.append("`import %s %s` · %s type · C++ class `%s`" % (MODULE, VERSION, kind, m["name"]))
    prototype = m.get("prototype")
    if prototype:
        base = qml_names.get(prototype)
        out.append("")
        out.append("Inherits: " + ("[%s](%s.md)" % (base, base) if base else "`%s`" % prototype))
    if comment:
        out += ["", comment]
    if m.get("defaultProperty"):
        out += ["", "Default property: `%s`." % m["defaultProperty"]]
    sections = [("Property", "Properties"), ("Method", "Methods"), ("Signal", "Signals"), ("Enum", "Enumerations")]
    for kind_name, title in sections:
        items = [c for c in component["children"] if c["kind"] == kind_name]
        if not items:
            continue
        out += ["", "## " + title, ""]
        for c in items:
            cm = c["members"]
            if kind_name == "Property":
                t = qml_type(cm.get("type", "var"), qml_names)
                if cm.get("isList"):
                    t = "list<%s>" % t
                flags = " (read-only)" if cm.get("isReadonly") else ""
                out.append("- `%s`: %s%s" % (cm["name"], t, flags))
            elif kind_name == "Method":
                result = cm.get("type")
                result = qml_type(result, qml_names) + " " if result else ""
                out.append("- `%s%s(%s)`" % (result, cm["name"], param_text(c["children"], qml_names)))
            elif kind_name == "Signal":
                out.append("- `%s(%s)`" % (cm["name"], param_text(c["children"], qml_names)))
            else:
                values = cm.get("values", {})
                out.append("- `%s`: %s" % (cm["name"], ", ".join("`%s` %s" % (k, v) for k, v in values.items())))
    out += ["", "## Example", "", "```qml", example(name, component, qml_names), "```", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    qml_folder, sources, output = sys.argv[1:]
    with open(os.path.join(qml_folder, "Torvik", "Runtime", "plugins.qmltypes"), encoding="utf-8") as f:
        module = Parser(f.read()).module()
    comments = header_comments(sources)
    exported = {}
    qml_names = {}
    for c in module["children"]:
        for e in c["members"].get("exports", []):
            uri, _, rest = e.partition("/")
            if uri == MODULE:
                qml = rest.split(" ")[0]
                exported[qml] = c
                qml_names.setdefault(c["members"]["name"], qml)
    os.makedirs(output, exist_ok=True)
    for old in os.listdir(output):
        if old.endswith(".md"):
            os.remove(os.path.join(output, old))
    for qml, c in sorted(exported.items()):
        with open(os.path.join(output, qml + ".md"), "w", encoding="utf-8") as f:
            f.write(page(qml, c, comments.get(c["members"]["name"], ""), qml_names))
    index = ["<!-- Generated by api/tools/make_qml_reference.py; do not edit. -->",
             "# QML reference: %s %s" % (MODULE, VERSION), "",
             "One page per type the plug-in registers, with its properties, methods, signals and",
             "enumerations as QML tools see them (`plugins.qmltypes`) and a short example.", ""]
    index += ["- [%s](%s.md)" % (qml, qml) for qml in sorted(exported)]
    with open(os.path.join(output, "README.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(index) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
