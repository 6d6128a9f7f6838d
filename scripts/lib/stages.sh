# shellcheck shell=bash
# Stage timing for the project's scripts (sourced):
#   stage "name"   ends the stage before, if any, and starts "name"
#   stages_done    ends the last stage and prints every stage with its time
_stage_name=""
_stage_start=0
_stage_report=()
_stage_now() { date +%s.%N; }
_stage_end() {
  [ -n "$_stage_name" ] || return 0
  local took
  took=$(awk -v a="$_stage_start" -v b="$(_stage_now)" 'BEGIN { printf "%.1f", b - a }')
  _stage_report+=("$(printf '%8s s  %s' "$took" "$_stage_name")")
  echo "-- $_stage_name: ${took} s"
  _stage_name=""
}
stage() {
  _stage_end
  _stage_name=$1
  _stage_start=$(_stage_now)
  echo "-- $_stage_name ..."
}
stages_done() {
  _stage_end
  echo "Stages (${STAGES_TITLE:-$(basename "$0")}):"
  printf '  %s\n' "${_stage_report[@]}"
}
