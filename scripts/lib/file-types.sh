# file_types SSTKEZ: the file types of the tool SSTKEZ, one code a line in
# upper case, in the order of the usage text it prints without arguments
# (the table in src/files/file_types.cpp): 20P, 35P, ..., FCD.
file_types() {
  local usage rc=0
  usage=$("$1" </dev/null 2>/dev/null) || rc=$?
  [ $rc -eq 90 ] || { echo "$1: exit $rc instead of 90 for the usage text" >&2; return 1; }
  # "Dateityp  : 20p  f. Datei MGSST20P", then "            35p  f. ..." per type.
  LC_ALL=C awk '/^(Dateityp  :|           ) [^ ]+  f\. / { print toupper($1 == "Dateityp" ? $3 : $1) }' \
    <<<"$usage"
}
