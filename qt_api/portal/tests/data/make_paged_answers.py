#!/usr/bin/env python3
"""Writes the paged portal answers the search and resource tests serve:
items 45 results 10 a page, resources 25 results 10 a page, each page keyed
by its start, with nextStart -1 on the last page (the portal's answer form).
Run: python3 make_paged_answers.py > paged_answers.json"""
import json


def pages(total, num, make, list_key, query):
    out = {}
    for start in range(1, total + 1, num):
        count = min(num, total - start + 1)
        page = {"total": total, "start": start, "num": num,
                "nextStart": start + num if start + num <= total else -1,
                list_key: [make(start + i) for i in range(count)]}
        if query is not None:
            page["query"] = query
        out[str(start)] = page
    return out


answers = {
    "items": pages(45, 10, lambda n: {"id": "item%02d" % n, "title": "Map %d" % n, "owner": "ann",
                                      "type": "Web Map", "thumbnail": "thumbnail/t%d.png" % n},
                   "results", "owner:ann"),
    "resources": pages(25, 10, lambda n: {"key": "res%02d.json" % n, "size": 100 + n,
                                          "created": 1700000000000 + n}, "resources", None),
}
print(json.dumps(answers, indent=1, sort_keys=True))
