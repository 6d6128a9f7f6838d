# Set-based floors of the benchmark: for each file type one statement (one
# per tenant for the tenant files, one per update file for a download job)
# that produces the tool's rows, written with joins instead of per-row lookups
# and with the date columns compared bare (the generated installation writes
# every date in one text form on SQLite). Except for SLD, whose floor gives the
# balance values unformatted, the columns are the record's fields in the
# record's order: cut and padded to the field widths and converted to
# Windows-1252 they give the tool's file on the generated installation.
# Sourced by scripts/bench.sh; `engine` is sqlite or postgresql.
# floor_<TYPE> [schema tenant licence] prints one statement without its end.

sq() { [ "$engine" = sqlite ]; }
today() { if sq; then echo "date('now','localtime')"; else echo "CURRENT_DATE"; fi; }
today_plus() { if sq; then echo "date('now','localtime','$1 days')"; else echo "(CURRENT_DATE + ($1))"; fi; }
now() { if sq; then echo "datetime('now','localtime')"; else echo "LOCALTIMESTAMP"; fi; }
# fmt COLUMN MASK, the mask in the PostgreSQL form (YYYY MM DD HH24 MI SS).
fmt() {
  if sq; then
    local m=$2; m=${m//YYYY/%Y}; m=${m//HH24/%H}; m=${m//MM/%m}; m=${m//DD/%d}; m=${m//MI/%M}; m=${m//SS/%S}
    echo "strftime('$m',$1)"
  else
    echo "to_char($1,'$2')"
  fi
}
pad() { if sq; then echo "printf('%0$2d',$1)"; else echo "lpad(CAST($1 AS TEXT),$2,'0')"; fi; }
hhmm() { pad "(($1/60)*100+$1%60)" 4; }
year_today() { if sq; then echo "strftime('%Y','now','localtime')"; else echo "to_char(CURRENT_DATE,'YYYY')"; fi; }
year_yesterday() { if sq; then echo "strftime('%Y','now','localtime','-1 day')"; else echo "to_char(LOCALTIMESTAMP - INTERVAL '1 day','YYYY')"; fi; }
last_year_start() {
  if sq; then echo "date('now','localtime','start of year','-1 year')"
  else echo "(date_trunc('year', CURRENT_DATE) - INTERVAL '1 year')"; fi
}
month_start_15() {
  if sq; then echo "datetime(date('now','localtime','start of month','-15 months') || ' ' || time('now','localtime'))"
  else echo "(date_trunc('month', LOCALTIMESTAMP - INTERVAL '15 months') + (LOCALTIMESTAMP - date_trunc('day', LOCALTIMESTAMP)))"; fi
}
active() { echo "($1 is null or $1 not in (4,8))"; }
# SQLite keeps the order of a cross join, and no index serves "+column": the
# floors' plans must not hinge on the indexes and statistics an installation
# has, as the tool's statements do not.
join_in_order() { if sq; then echo "cross join"; else echo "join"; fi; }
unindexed() { if sq; then echo "+$1"; else echo "$1"; fi; }
valid_today() { echo "$1<=$(today) and ($2 is null or $2>=$(today))"; }

floor_MND() {
  echo "select MNDLIZ, MNDNUM, MNDNA1, MNDSTA, $(fmt MNDDAT YYYYMMDDHH24MISS), MNDERF from QVSYSTEM.QVS112MND order by MNDNUM"
}

floor_BKL() {
  echo "select distinct BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM from QVSYSTEM.QVS301BKL
   where $(valid_today BKLGVO BKLGBI) order by BKLASW, BKLBKL"
}

# floor_35P / floor_41P / floor_20P [area]: with "area", the rows of every
# control area with the area in front and unordered, for the download jobs.
floor_35P() {
  local area=${1:+ZLSZKO area, }
  echo "select distinct $area ZLSTRM, '001' f, ZBRZBK, $(pad ZLSLES 2) l, $(pad ZLSLES 2) w, ZBRZBK p, ZLSZKO, ZBRZZZ,
         coalesce(ZBRZTB,0) tb
    from QVSYSTEM.QVS401ZLS join QVSYSTEM.QVS402ZKO on ZLSZKO=ZKONUM join QVSYSTEM.QVS404ZBR on ZBRZKO=ZLSZKO
   where $(active ZLSSTA) and $(active ZKOSTA) and $(active ZBRSTA)
   $([ -n "$area" ] || echo "order by 1, 2, 3, 4, 7, 8, 9")"
}

# Reader days of the calendar window: readers, control areas, calendar.
window() {
  echo "QVSYSTEM.QVS401ZLS join QVSYSTEM.QVS402ZKO on ZLSZKO=ZKONUM
    join QVSYSTEM.QVS133KAL on KALNUM=ZKOKAL and KALDTM>=$(today) and KALDTM<=$(today_plus 6)
    join QVSYSTEM.QVS133BAK on BAKDTM=KALDTM"
}

floor_41P() {
  local area=${1:+ZLSZKO area, }
  echo "select distinct $area ZLSTRM, '001' f, ZBRZBK, $(pad ZLSLES 2) l, ZBRZZZ, BAKWTG, $(hhmm ZUZVON) v, $(hhmm ZUZBIS) b
    from $(window) join QVSYSTEM.QVS404ZBR on ZBRZKO=ZLSZKO and ZBRTTP=KALTTP
    join QVSYSTEM.QVS402ZUZ on ZUZNUM=ZBRZZZ
   where $(active ZLSSTA) and $(active ZKOSTA) and $(active ZBRSTA) and $(active ZUZSTA)
   $([ -n "$area" ] || echo "order by 1, 2, 3, 4, 6, 7, 8, 5")"
}

floor_20P() {
  local area=${1:+ZLSZKO a, } sel=${1:+days.a area, }
  local plans="$(window) join QVSYSTEM.QVS404ZBR on ZBRZBK=coalesce(ZLSTFR,ZKOTFS)
    join QVSYSTEM.QVS402ZUZ on ZUZNUM=ZBRZZZ
   where $(active ZLSSTA) and $(active ZKOSTA) and $(active ZBRSTA) and $(active ZUZSTA)"
  echo "with days as (select distinct $area ZLSTRM t, ZLSLES l, BAKWTG d from $plans),
    zones as (select distinct ZLSTRM t, ZLSLES l, BAKWTG d, ZBRZZZ z from $plans and ZBRTTP=KALTTP)
  select $sel days.t, $(pad days.l 2), days.d, zones.z, $(hhmm u.ZUZVON) v, $(hhmm u.ZUZBIS) b
    from days left join zones on zones.t=days.t and zones.l=days.l and zones.d=days.d
    left join QVSYSTEM.QVS402ZUZ u on u.ZUZNUM=zones.z
   where zones.z is null or u.ZUZVON is not null
   $([ -n "$area" ] || echo "order by 1, 2, 3, 4, 5, 6")"
}

# floor_IDN SCHEMA TENANT [LICENCE|job]: "job" leaves the rows unordered, as
# the inner part of a download job's statement. The rows are made distinct,
# as the tool's badge statement makes them.
floor_IDN() {
  local s=$1 mnd=$2 inner=
  [ "${3:-}" = job ] && inner=1
  echo "select distinct aswnum, awvsto, $(fmt aswgvo YYYYMMDD), $(fmt aswgbi YYYYMMDD), aswpnr, pnrnam, pnrspr, aswbkl, aswpin,
         awvcod, aswgrp, aswliz, aswmnd, aswatp, aswaan, pnrmta, pnrsal, '' reserved, aswsta,
         $(fmt aswdat YYYYMMDDHH24MISS), aswerf,
         coalesce(bsvmap,0), pstzuokst, pstbsvkal
    from qvsystem.qvs301asw join qvsystem.qvs113awv on awvnum=aswnum join $s.qvs300pnr on pnrnum=aswpnr
    left join $s.qvs310bsv on bsvpnr=aswpnr and $(valid_today bsvgvo bsvgbi)
    left join $s.personalstamm on pstpnrnum=aswpnr
   where aswmnd='$mnd' and $(valid_today aswgvo aswgbi)
   $([ -n "$inner" ] || echo "order by aswnum")"
}

# The latest balance of each kind is found per badge by the engine, through the
# lookup indexes.
floor_SLD() {
  local s=$1 mnd=$2
  latest() {  # table alias column condition
    echo "$2.$3=(select max(x.$3) from $s.$1 x where x.${3:0:3}pnr=aswpnr and $4)"
  }
  echo "select aswnum, awvsto, aswliz, aswmnd, aswpnr,
         coalesce(urvvjr,0), coalesce(urvgur,0), coalesce(urvgur,0)-coalesce(urvvjr,0)+coalesce(urvvtg,0),
         u.utggut, u.utgvtg, u.utgrtg, sfzans, sfzgen, sfzrst, sfzvpl, sfzant, sfvvtg,
         $(fmt t.tgbdtm YYYYMMDD), t.tgbsa1+t.tgbvt1, t.tgbsa2+t.tgbvt2, t.tgbsa3+t.tgbvt3, t.tgbsa4+t.tgbvt4,
         t.tgbsa5+t.tgbvt5, t.tgbsa6+t.tgbvt6, t.tgbsa7+t.tgbvt7, g.tagakp
    from (select distinct aswnum, awvsto, aswliz, aswmnd, aswpnr
            from qvsystem.qvs301asw join qvsystem.qvs113awv on awvnum=aswnum join $s.qvs300pnr on pnrnum=aswpnr
           where aswmnd='$mnd' and ((aswgvo<=$(today) and aswgbi is null) or (aswgbi>=$(today) and aswgvo is null)
                 or (aswgvo<=$(today) and aswgbi>=$(today)))) badges
    left join $s.qvs332urv on urvpnr=aswpnr and urvjhr=$(year_today)
    left join $s.qvs332utg u on u.utgpnr=aswpnr and $(latest qvs332utg u utgdtm "x.utgdtm<$(now)")
    left join $s.qvs332sfz on sfzpnr=aswpnr and sfzdtm=$(today_plus -1)
    left join $s.qvs332sfv on sfvpnr=aswpnr and sfvjhr=$(year_yesterday)
    left join $s.qvs320tgb t on t.tgbpnr=aswpnr and t.tgbztr=1 and $(latest qvs320tgb t tgbdtm "x.tgbztr=1 and x.tgbdtm<$(today)")
    left join $s.qvs327tag g on g.tagpnr=aswpnr and $(latest qvs327tag g tagtag "x.tagtag<$(today)")
   order by aswnum, aswpnr"
}

floor_KST() {
  local s=$1 mnd=$2 liz=$3
  echo "select KstNum, '$mnd', '$liz', KstApz, '', KstTxt, KstErf from $s.O1003KstStelle
   where (KstSta is null or (KstSta<>4 and KstSta<>8)) order by KstNum"
}

floor_FCD() {
  local s=$1 mnd=$2 liz=$3
  echo "select '$liz', '$mnd', FcdNum, FcdKrt, FcdTxt, FcdTyp, coalesce(nullif(FcdFcd,''),'-9') from $s.Qvs131Fcd
   where FcdMap=1 order by FcdNum"
}

floor_FTG() {
  local s=$1 mnd=$2 liz=$3
  echo "select t, '$liz', '$mnd', y, d, txt, krt, num from (
    select distinct ZLSTRM t, $(fmt KA2DTM YYYY) y, $(fmt KA2DTM YYYYMMDD) d, coalesce(DI2TXT,TT2TXT) txt, TT2KRT krt,
           KA2NUM num, KA2TTP, TRMSPR
      from $s.QVS133KA2 join $s.QVS132TT2 on TT2NUM=KA2TTP and TT2FTG=1
      cross join QVSYSTEM.QVS401ZLS join QVSYSTEM.QVS402ZKO on ZKONUM=ZLSZKO
      join QVSYSTEM.QVS1140TRM on TRMNAM=ZLSTRM
      left join $s.QVS122DI2 on DI2KEY=KA2TTP || '#' and DI2FNA='TT2TXT' and DI2SPR=TRMSPR
     where KA2DTM>=$(last_year_start)) h
   order by t, d, num"
}

floor_MST() {
  local s=$1 mnd=$2 liz=$3
  echo "select '$liz', '$mnd', a,
         case when gen in (8, 11, 12) then 4 when gen in (9, 14, 15) then 7 when gen = 10 then 3 when gen = 13 then 6
              else gen end, vb, FCDTXT, sb, FCDKRT, BVFKST, v, ZUOABT, uh, FCDNUM
    from (select distinct COALESCE(ASWNUM, '$mnd' || '_' || PNRNUM) a, BVFGEN gen,
           $(fmt BVFVON DD.MM.YYYY) || ' - ' || $(fmt BVFBIS DD.MM.YYYY) vb, FCDTXT, ' ' sb, FCDKRT, BVFKST,
           $(fmt BVFVON YYYYMMDD) v, ZUOABT, $(fmt BVFUH1 HH24MI) uh, FCDNUM
      from $s.QVS382BVF join $s.QVS131FCD on FCDNUM=BVFFC1 join $s.QVS300PNR on PNRNUM=BVFPNR
      join $s.QVS311ZUO on ZUOPNR=PNRNUM
      left join QVSYSTEM.QVS301ASW on ASWPNR=PNRNUM and $(unindexed ASWMND)='$mnd' and $(valid_today ASWGVO ASWGBI)
     where BVFBIS>=$(month_start_15) and BVFGEN<16 and FCDMAP=1 and ZUOGVO<=BVFVON
       and (ZUOGBI is null or ZUOGBI>=BVFVON)) m
   order by a, v, gen, FCDNUM, vb, uh, BVFKST, ZUOABT, FCDTXT, FCDKRT"
}

# The candidate days are built first, from the tenant's badges; the day
# records are checked for them one by one through the lookup index (written as
# a scalar subquery, which PostgreSQL does not turn into a join over all day
# records: its estimate of the candidate days is far too high).
floor_MDT() {
  local s=$1 mnd=$2 liz=$3 join
  join=$(join_in_order)
  echo "with days as materialized (
    select BAKDTM, ASWNUM, FCDTXT, BVFGEN, FCDKRT, FCDNUM, BVFPNR
      from QVSYSTEM.QVS301ASW $join $s.QVS382BVF on BVFPNR=ASWPNR $join $s.QVS131FCD on FCDNUM=BVFFC1
      $join QVSYSTEM.QVS133BAK on BAKDTM>=BVFVON and BAKDTM<=BVFBIS
     where ASWMND='$mnd' and $(valid_today ASWGVO ASWGBI)
       and BVFGEN in (2, 3, 5, 7, 9, 10) and BVFBIS>=$(month_start_15) and FCDKRT is not null and FCDKRT>' ')
  select '$liz', '$mnd', ASWNUM, d, FCDTXT, k,
         case when BVFGEN in (2, 3) then BVFGEN when BVFGEN = 5 then 2 when BVFGEN in (7, 9, 10) then 3 else 0 end,
         FCDKRT, FCDNUM
    from (select distinct $(fmt BAKDTM DD.MM.YYYY) d, ASWNUM, FCDTXT, ' ' k, BVFGEN, FCDKRT, FCDNUM
            from days
           where (select 1 from $s.QVS329ZTG join $s.QVS140AZV on AZVNUM=ZTGAZT
                   where ZTGPNR=BVFPNR and ZTGVON=BAKDTM and AZVGVO<=ZTGVON
                     and (AZVGBI is null or AZVGBI>=ZTGVON) and AZVSOL>0 limit 1) is not null) r
   order by ASWNUM, d, FCDNUM, BVFGEN, FCDTXT, FCDKRT"
}

# A download job: one statement per update file. floor_JOB key schema tenant
# prints the five statements separated by lines holding a single ";".
floor_JOB() {
  local key=$1 s=$2 mnd=$3
  local job="job as (select DNLLFD, DNLASW from QVSYSTEM.QVSASWDNL where DNLKEY='$key')"
  local classes="classes as (select DNLLFD, BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM
      from job join QVSYSTEM.QVS301BKL on BKLASW=DNLASW and $(valid_today BKLGVO BKLGBI))"
  # Every class of every job row, every control area of the class.
  local areas="areas as (select DNLLFD, BKLBKL, ZBRZKO area from classes
      join (select distinct ZBRZBK, ZBRZKO from QVSYSTEM.QVS404ZBR) z on ZBRZBK=BKLBKL where ZBRZKO is not null)"
  echo "with $job $(floor_IDN "$s" "$mnd" job | sed '1s/^select/, badges as (select/; $s/$/)/')
    select badges.* from job join badges on aswnum=DNLASW order by DNLLFD"
  echo ";"
  echo "with $job, $classes select BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM from classes order by DNLLFD, BKLASW, BKLBKL"
  for t in 20P 35P 41P; do
    echo ";"
    echo "with $job, $classes, $areas, r as ($(floor_$t area))
      select r.* from areas join r on r.area=areas.area order by DNLLFD, BKLBKL"
  done
}

# Field widths of the records, for comparing a floor's rows with the tool's
# file; none for SLD and the jobs.
record_widths() {
  case $1 in
    20P) echo 255,2,1,5,4,4 ;;
    35P) echo 255,3,5,2,2,3,5,5,1 ;;
    41P) echo 255,3,3,2,5,1,4,4 ;;
    MND) echo 5,5,50,5,14,50 ;;
    IDN) echo 50,8,8,8,8,50,5,5,32,5,5,5,5,2,50,2,10,5,5,14,50,1,30,3 ;;
    KST) echo 30,5,5,7,7,30,50 ;;
    BKL) echo 50,5,5,5,1 ;;
    FTG) echo 255,5,5,4,8,20,1,3 ;;
    MST) echo 5,5,13,1,23,33,33,1,50,8,30,4,3 ;;
    MDT) echo 5,5,13,10,33,33,1,1,3 ;;
    FCD) echo 5,5,3,2,50,5,5 ;;
  esac
}

# The floor's rows as records: fields cut and padded to their widths, in
# Windows-1252, each record closed by "x" and CR LF as the tool writes it.
# sqlite3 separates fields by "|", psql's COPY by tabs and writes NULL as \N.
floor_records() {
  local widths=$1
  iconv -f UTF-8 -t WINDOWS-1252//TRANSLIT | LC_ALL=C awk -v w="$widths" -v e="$engine" '
    BEGIN { n = split(w, W, ","); FS = e ~ /^sqlite/ ? "|" : "\t" }
    { line = ""
      for (i = 1; i <= n; i++) { f = $i; if (f == "\\N" && e !~ /^sqlite/) f = ""
                                 if (length(f) > W[i]) f = substr(f, 1, W[i])
                                 line = line sprintf("%-" W[i] "s", f) }
      printf "%sx\r\n", line }'
}
