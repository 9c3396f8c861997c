#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The README's geo campaign, one ad group per city, made by tamberlo-cli (both
# editor files) and by the real Export dialog on a private Xvfb, each read
# back with Python's csv module: every ad group holds only its city's
# keywords, none holds more than 20,000, no keyword is empty, the negatives
# are the campaign's, and in the Microsoft file every ad group's record comes
# before its keywords. The dialog's file is byte for byte tamberlo-cli's.
# Paths: TAMBERLO_BIN and TAMBERLO_CLI_BIN (defaults: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
check_binaries
start_xvfb
command -v python3 >/dev/null || fail "python3 is missing"
export XDG_CONFIG_HOME="$E2E_TMP/config"

seeds=$'hotel\ncheap hotels'
printf '%s\n' "$seeds" >"$E2E_TMP/seeds.txt"
printf 'jobs\nfree\n' >"$E2E_TMP/negatives.txt"
campaign=(--campaign "Hotels USA" --ad-group "Hotels {word}" --group-by word
  --max-cpc exact=1.20,phrase=0.80 --final-url "https://example.com/hotels/{word}"
  --negatives "$E2E_TMP/negatives.txt")
list=(--keywords "$E2E_TMP/seeds.txt" --affix "$here/data/usa-cities.txt" --mode append
  --quoted --bracketed)

# check_campaign FORMAT FILE: the rules above, read back with csv.
check_campaign() {
  python3 - "$1" "$2" "$here/data/usa-cities.txt" <<'PY' || fail "$2 breaks a campaign rule"
import csv, sys
fmt, path, cities_path = sys.argv[1:]
cities = sorted({c.strip() for c in open(cities_path, encoding="utf-8") if c.strip()})
seeds = {"hotel", "cheap hotels"}
with open(path, newline="", encoding="utf-8-sig") as f:
    rows = list(csv.DictReader(f))
def problem(text):
    print(path + ": " + text, file=sys.stderr)
    sys.exit(1)
sizes, parents, negatives = {}, set(), []
for row in rows:
    if fmt == "google":
        kind, group, keyword = row["Criterion Type"], row["Ad group"], row["Keyword"]
        if kind.startswith("Campaign Negative"):
            negatives.append(keyword); continue
        if "Negative" in kind: problem("an ad group negative: %r" % row)
    else:
        kind, group, keyword = row["Type"], row["Ad Group"], row["Keyword"]
        if kind == "Format Version": continue
        if kind == "Campaign Negative Keyword":
            negatives.append(keyword); continue
        if kind == "Ad Group":
            parents.add(group); continue
        if kind != "Keyword": problem("a %s record" % kind)
        if group not in parents: problem("keyword before its ad group: %r" % row)
    if not keyword: problem("an empty keyword")
    sizes[group] = sizes.get(group, 0) + 1
    if row["Status"] not in ("Paused",): problem("not paused: %r" % row)
    if group == "Hotels":
        if keyword not in seeds: problem("%r in the seeds' ad group" % keyword)
    else:
        city = group[len("Hotels "):]
        if city not in cities or not keyword.endswith(" " + city):
            problem("%r in ad group %r" % (keyword, group))
if sorted(negatives) != ["free", "jobs"]: problem("negatives %r" % negatives)
if max(sizes.values()) > 20000: problem("an ad group over 20,000")
# Google Ads refuses a few cities' characters; Microsoft Advertising takes all.
least = len(cities) + 1 if fmt == "microsoft" else len(cities) - 5
if not least <= len(sizes) <= len(cities) + 1:
    problem("%d ad groups for %d cities" % (len(sizes), len(cities)))
PY
}

echo "tamberlo-cli: the geo campaign for both editors"
"$TAMBERLO_CLI_BIN" "${list[@]}" --format google-ads-editor "${campaign[@]}" --check google \
  --dedupe --output "$E2E_TMP/cli-google.csv" 2>"$E2E_TMP/err" || fail "tamberlo-cli: $(cat "$E2E_TMP/err")"
check_campaign google "$E2E_TMP/cli-google.csv"
"$TAMBERLO_CLI_BIN" "${list[@]}" --format microsoft-ads "${campaign[@]}" --check microsoft \
  --dedupe --output "$E2E_TMP/cli-microsoft.csv" 2>"$E2E_TMP/err" || fail "tamberlo-cli: $(cat "$E2E_TMP/err")"
check_campaign microsoft "$E2E_TMP/cli-microsoft.csv"
note "ok ($(wc -l <"$E2E_TMP/cli-google.csv") and $(wc -l <"$E2E_TMP/cli-microsoft.csv") rows)"

echo "the Export dialog: the same campaign through its fields"
target="$E2E_TMP/out/keywords.csv"
remember_export_folder "$(dirname "$target")"
start_tamberlo
replace_editor_text "$seeds"
press "$FOCUS_USA_CITIES"
focus_on "$FOCUS_MODE"
key Up
press "$FOCUS_QUOTED"
press "$FOCUS_BRACKETED"
press "$FOCUS_EXPORT"
wait_window '^Export$' "the Export dialog"
fill_geo_campaign_export
# Past Labels; Return saves.
key Tab Tab Return
wait_window '^Save As$' "the save dialog"
key Return
wait_box "the message after Export"
answer Return
wait_until 10 eval "[ -z \"\$(window_named '^Export$')\" ]" || fail "the Export dialog stayed"
[ -f "$target" ] || fail "no file at $target"
check_campaign google "$target"
cmp -s "$E2E_TMP/cli-google.csv" "$target" || fail "the dialog's file is not what tamberlo-cli writes"
end_tamberlo
note "ok ($(wc -c <"$target") bytes)"
