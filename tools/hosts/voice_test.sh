#!/usr/bin/env bash
# Every host command speaks one way on its command line (docs/architecture.md, "Command
# lines"): its version line, the usage line heading --help and following a refused option, and
# errors as `NAME: message` with the word from the command line in single quotes.
# Usage: voice_test.sh BIN_FOLDER VERSION
set -u
bin=$(cd "$1" && pwd)
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
failed=0

expect() {
  [ "$2" = "$3" ] && return
  printf 'FAILED: %s\n  got:  %s\n  want: %s\n' "$1" "$2" "$3"
  failed=1
}

for name in oxfonts oxsetup oxcatch oxdos mkeditor oxbanner oxcatch-run; do
  expect "$name --version" "$("$bin/$name" --version)" "$name (Ornatex companions) $version"
  expect "$name --help" "$("$bin/$name" --help | head -1 | cut -d' ' -f1-2)" "Usage: $name"
  err=$("$bin/$name" --bogus 2>&1 >/dev/null </dev/null)
  expect "$name --bogus: status" $? 2
  expect "$name --bogus: reason" "$(sed -n 1p <<<"$err")" "$name: unknown option '--bogus'"
  expect "$name --bogus: usage" "$(sed -n 2p <<<"$err" | cut -d' ' -f1-2)" "Usage: $name"
done

# A failure is one line on stderr and status 1. OXCATCH's own banner with its reason goes to
# stdout as inside the PC; the host command names the word or value that was refused.
while IFS='|' read -r command reason; do
  # shellcheck disable=SC2086  # the words of the command line
  err=$("$bin"/$command 2>&1 >/dev/null </dev/null)
  expect "$command: status" $? 1
  expect "$command: reason" "$err" "$reason"
done <<'CASES'
oxcatch /KEY ALT FOO|oxcatch: unknown word 'FOO'
oxcatch /ansi /frob|oxcatch: unknown word '/FROB'
oxcatch /FOO|oxcatch: unknown option '/FOO' (oxcatch /? lists the options)
oxcatch /SINGLE 1:x|oxcatch: bad time '1:X' after '/SINGLE' (ss, mm:ss or hh:mm:ss)
oxcatch /ANSI /I|oxcatch: no time after '/I'
oxcatch /U|oxcatch: no resident OXCATCH to unload: it installs only inside oxdos
mkeditor no/such/folder/ORNATEX.EXE|mkeditor: cannot write 'no/such/folder/ORNATEX.EXE': No such file or directory
CASES

"$bin/oxcatch" '/?' >/dev/null 2>&1 </dev/null
expect "oxcatch /?: status (help is no failure)" $? 0

[ $failed -eq 0 ] && echo "every command line speaks with one voice"
exit $failed
