"""The links of the README and the guides in docs/ lead somewhere: every
relative link names a file of the tree, and every #anchor a heading of the
file it points into, as GitHub's markdown makes the headings' anchors."""
import os
import re
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"`[^`]*`")


def documents():
    docs = os.path.join(ROOT, "docs")
    return [os.path.join(ROOT, "README.md")] + sorted(
        os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))


def prose_lines(text):
    """The lines outside fenced and indented code blocks, code spans blanked."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    ") and not line.lstrip().startswith(("-", "|")):
            continue
        yield number, CODE_SPAN.sub("``", line)


def anchor_of(heading):
    """GitHub's anchor of a heading: its text in lower case, without the
    punctuation but hyphens and underscores, spaces made hyphens."""
    text = CODE_SPAN.sub(lambda m: m.group(0)[1:-1], heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = "".join(c for c in text.lower() if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(path):
    seen = {}
    found = set()
    with open(path, encoding="utf-8") as f:
        for _, line in prose_lines(f.read()):
            m = HEADING.match(line)
            if not m:
                continue
            base = anchor_of(m.group(1))
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else "%s-%d" % (base, n))
    return found


def broken_links(path):
    """Each link of path that leads nowhere, as 'FILE:LINE: link (why)'."""
    problems = []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for number, line in prose_lines(text):
        for target in LINK.findall(line):
            if re.match(r"[a-z]+:", target):
                continue  # another site's address
            name, _, anchor = target.partition("#")
            into = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
            where = "%s:%d: %s" % (os.path.relpath(path, ROOT), number, target)
            if not os.path.exists(into):
                problems.append(where + " (no such file)")
            elif anchor and (not into.endswith(".md") or anchor not in anchors(into)):
                problems.append(where + " (no such heading)")
    return problems


class DocLinks(unittest.TestCase):
    def test_every_link_leads_to_a_file_and_heading(self):
        problems = [p for doc in documents() for p in broken_links(doc)]
        self.assertEqual(problems, [])

    def test_the_guides_are_linked_from_the_readme(self):
        # A guide the README does not name is one no reader finds.
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        linked = {os.path.normpath(os.path.join(ROOT, t.partition("#")[0])) for t in LINK.findall(readme)}
        self.assertEqual([d for d in documents()[1:] if d not in linked], [])

    def test_anchors_follow_githubs_rule(self):
        cases = [
            ("Recording a game for a bug report", "recording-a-game-for-a-bug-report"),
            ("Everything: make test", "everything-make-test"),
            ("The package's test", "the-packages-test"),
            ("`vantor-map` and its `--seed`", "vantor-map-and-its---seed"),
            ("CONVENTIONS", "conventions"),
            ("Map view + clear", "map-view--clear"),
        ]
        for heading, anchor in cases:
            self.assertEqual(anchor_of(heading), anchor, heading)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
