// The independent oracle of the modifier tests: milsymbol (MIT), an open
// renderer of the symbology standards, reads each identifier of
// ../../data/military_identifiers.txt and its metadata is written to
// ../../data/milsymbol_metadata.csv, one row per identifier.
//
//     npm ci
//     node milsymbol_oracle.mjs           # writes the CSV
//     node milsymbol_oracle.mjs --svg OUT # also an HTML page drawing each
//                                         # identifier beside its row
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import ms from "milsymbol";

const here = path.dirname(fileURLToPath(import.meta.url));
const data = path.join(here, "..", "..", "data");
const identifiers = fs
  .readFileSync(path.join(data, "military_identifiers.txt"), "utf8")
  .split("\n")
  .filter((line) => line.length > 0);

const columns = ["sidc", "affiliation", "headquarters", "taskForce", "feintDummy", "installation",
                 "mobility", "echelon", "joker", "faker", "condition"];
const rows = [columns.join(",")];
const drawings = [];
for (const sidc of identifiers) {
  const symbol = new ms.Symbol(sidc);
  const m = symbol.getMetadata();
  // 3.0.4 spells the feint or dummy flag "fenintDummy" on some paths.
  const feint = Boolean(m.feintDummy || m.fenintDummy);
  const row = [sidc, m.affiliation, m.headquarters, m.taskForce, feint, m.installation, m.mobility,
               m.echelon, m.joker, m.faker, m.condition];
  rows.push(row.map((v) => String(v ?? "")).join(","));
  drawings.push(`<tr><td>${symbol.asSVG()}</td><td>${row.join(" | ")}</td></tr>`);
}
fs.writeFileSync(path.join(data, "milsymbol_metadata.csv"), rows.join("\n") + "\n");
const svg = process.argv.indexOf("--svg");
if (svg >= 0 && process.argv[svg + 1])
  fs.writeFileSync(process.argv[svg + 1], `<html><body><table>${drawings.join("\n")}</table></body></html>\n`);
