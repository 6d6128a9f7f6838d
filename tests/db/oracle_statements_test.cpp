// Every statement the tool sends to Oracle, in each of its variants, word for
// word. Where existing installations run a statement whose text is known, the
// expected text below is that text as they run it, changed only where noted:
// single-row selects lose their into-clause (the values come back as the
// statement's columns), and MST's and MDT's badge join is limited to the
// tenant being exported. The other expected texts were reviewed column by
// column and condition by condition; a change to any of them changes what
// Oracle installations run and must be deliberate.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "db/dialect.h"
#include "db/session.h"
#include "export/frame.h"
#include "files/absence/fcd.h"
#include "files/absence/mdt.h"
#include "files/absence/mst.h"
#include "files/balance/saldo.h"
#include "files/balance/saldo_queries.h"
#include "files/master/aswbkl.h"
#include "files/master/idstamm.h"
#include "files/master/kst.h"
#include "files/master/mnd.h"
#include "files/terminal/ftg.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/mgsst41p.h"
#include "files/terminal/selective.h"

namespace sstkez {
namespace {

// A single-row select as installations run it, with its into-clause
// (" into :b0:b1" or " into :b0:b1,:b2:b3") taken out.
std::string WithoutInto(const std::string& sql) {
  // The leading space belongs to the match, so exactly one space goes and the two before "from"
  // stay: "A into :b0:b1  from T" becomes "A  from T". The pattern wants placeholders in pairs
  // such as :b0:b1, and the repeated group takes further pairs joined by a comma. A lone
  // placeholder as in B=:b2 has no " into " before it and is kept with its number, which is why
  // expected texts built this way do not start at :b0. The match is case-sensitive, and a text
  // without such a clause comes back unchanged.
  return std::regex_replace(sql, std::regex(R"( into :b\d+:b\d+(,:b\d+:b\d+)*)"), "");
}

// Five expected texts in the table below pass through WithoutInto: product version, job tenant
// schema, IDN map flag and the two cost-centre lookups. If the helper removed too much or too
// little, those cases would compare against a wrong text, so it is pinned down here on its own
// with short statements.
TEST(WithoutIntoTest, RemovesOnlyTheIntoClause) {
  // One pair: the clause goes, the double space before "from" stays, and the condition keeps :b2
  // although no lower number is left in the text. Renumbering here would make the expected texts
  // differ from what the tool sends.
  EXPECT_EQ(WithoutInto("select A into :b0:b1  from T where B=:b2"),
            "select A  from T where B=:b2");
  // Two pairs: without the repeated group in the pattern, ",:b2:b3" would be left behind after the
  // select list. The space before the comma in "A ,B" must survive too, because the statements are
  // written in that style and are compared with it.
  EXPECT_EQ(WithoutInto("select A ,B into :b0:b1,:b2:b3  from T where C=:b4"),
            "select A ,B  from T where C=:b4");
}

// One row of the table below. Both texts are held as std::string, so EXPECT_EQ compares their
// characters and not pointers. All the texts are built while the array is initialised, before the
// first comparison, so an exception from one SQL function would end the test without any case
// being compared.
struct Case {
  // Shown only in the failure trace. It should tell the variants of one cursor apart, since their
  // texts can differ in a single condition.
  const char* name;
  // What the tool's own SQL function returns for the given dialect, schema and variant, taken as
  // it is. Nothing is trimmed or normalised before the comparison, so a changed space, letter case
  // or column order counts as a change, even where Oracle would treat both texts alike.
  std::string actual;
  // Written out by hand and never put together from the code under test, or a change there would
  // alter both sides at once. The literals of a case are joined by the compiler with nothing
  // between them, so every piece has to carry the space at its break itself: "from " followed by
  // "QVSYSTEM.QVS401ZLS" keeps the blank, while a missing one would fuse two words. Double spaces,
  // as in "TagNr  from", and mixed case, as in QVSYSTEM and qvsystem, are part of the text.
  std::string expected;
};

// Compares texts only and needs no database; nothing here shows whether a statement runs or which
// rows it gives. Texts that compute the same value may still be spelled differently and must stay
// so. The 20P opening times use TRUNC((ZUZVON/60)), the 41P cursor TRUNC((ZUZVON/60),0): both turn
// 450 minutes into 7*100+30=730 and then '0730', yet swapping one form for the other fails the
// case. The trim is there because to_char with '0000' puts a blank for the sign in front.
TEST(OracleStatementsTest, EveryStatementWordForWord) {
  // Passed to the functions whose text depends on the engine. Those called without it, namely the
  // product version, the tenant cursor, the three job selects, the FTG translation and the two
  // cost-centre lookups, have one text for both engines, so a change made to them for PostgreSQL
  // also changes what Oracle gets and shows up here.
  const db::Dialect o(db::Engine::kOracle);
  // The tenant schema, which the expected texts carry in front of tenant tables, as in
  // M001.QVS300PNR. The functions given "" instead read QVSYSTEM tables only. The IDN map flag and
  // the cost-centre lookups take no schema at all and name Qvs310Bsv and PERSONALSTAMM bare, so
  // Oracle looks for these in the session's current schema, the one the "set schema" statement
  // switches.
  const std::string t = "M001";
  // Placeholders are numbered from left to right in each text, and a value needed twice takes two
  // numbers: the SLD holiday days compare utgpnr with :b0 outside and with :b1 in the subselect.
  // The last argument of a cursor function chooses the variant. With true, the terminal cursors
  // add ZKONUM=:b0 and the IDN cursor adds awvnum=:b1 after the tenant's :b0, while the BKL cursor
  // puts BKLASW=:b0 in front of its date conditions. A condition inserted further left therefore
  // shifts the numbers behind it, and the order of the binds with them.
  const Case cases[] = {
      // Session and export frame.
      {"product version", db::ProductVersionSql(),
       WithoutInto("select max( coalesce (LIZVER,'00.00')) into :b0:b1  from QVSYSTEM.QVS110LIZ "
                   "where LIZPRD like :b2")},
      {"set schema", o.SetSchemaStatement("M001"), "ALTER SESSION SET CURRENT_SCHEMA=M001"},
      {"tenant cursor", TenantCursorSql(),
       "select MNDLIZ ,MNDNUM ,MNDSCH ,MNDSTO  from qvsystem.qvs112mnd where (MNDKON=0 and MNDSCH "
       "is  not null )"},
      // Terminal files, in full and for one control area of a download job.
      {"20P cursor, all control areas", mgsst20p::CursorSql(o, "", false),
       "select distinct ZLSTRM Terminal ,trim(to_char(ZLSLES,'09')) Leser ,BAKWTG TagNr  from "
       "QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR ,QVSYSTEM.QVS402ZUZ "
       ",QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and "
       "ZBRZBK=coalesce(ZLSTFR,ZKOTFS) and ZKOKAL=KALNUM and ZBRZZZ=ZUZNUM and "
       "KALDTM>=to_date(SYSDATE) and KALDTM<=to_date((SYSDATE+6)) and KALDTM=BAKDTM and (ZLSSTA is "
       "null or ZLSSTA not in (4,8)) and (ZKOSTA is null or ZKOSTA not in (4,8)) and (ZBRSTA is "
       "null or ZBRSTA not in (4,8)) and (ZUZSTA is null or ZUZSTA not in (4,8))  order by "
       "Terminal ,Leser ,TagNr"},
      {"20P cursor, one control area", mgsst20p::CursorSql(o, "", true),
       "select distinct ZLSTRM Terminal ,trim(to_char(ZLSLES,'09')) Leser ,BAKWTG TagNr  from "
       "QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR ,QVSYSTEM.QVS402ZUZ "
       ",QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and "
       "ZBRZBK=coalesce(ZLSTFR,ZKOTFS) and ZKOKAL=KALNUM and ZBRZZZ=ZUZNUM and "
       "KALDTM>=to_date(SYSDATE) and KALDTM<=to_date((SYSDATE+6)) and KALDTM=BAKDTM and (ZLSSTA is "
       "null or ZLSSTA not in (4,8)) and (ZKOSTA is null or ZKOSTA not in (4,8)) and (ZBRSTA is "
       "null or ZBRSTA not in (4,8)) and (ZUZSTA is null or ZUZSTA not in (4,8)) and ZKONUM=:b0  "
       "order by Terminal ,Leser ,TagNr"},
      {"20P day plan", mgsst20p::TagesPlanSql(o),
       "select distinct ZBRZZZ  from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR "
       ",QVSYSTEM.QVS402ZUZ ,QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and "
       "ZBRZBK=coalesce(ZLSTFR,ZKOTFS) and ZKOKAL=KALNUM and ZBRZZZ=ZUZNUM and "
       "KALDTM>=to_date(SYSDATE) and KALDTM<=to_date((SYSDATE+6)) and KALDTM=BAKDTM and (ZLSSTA is "
       "null or ZLSSTA not in (4,8)) and (ZKOSTA is null or ZKOSTA not in (4,8)) and (ZBRSTA is "
       "null or ZBRSTA not in (4,8)) and (ZUZSTA is null or ZUZSTA not in (4,8)) and ZLSTRM=:b0 "
       "and ZLSLES=:b1 and ZBRTTP=KALTTP and bakwtg=:b2"},
      {"20P opening times", mgsst20p::UhrZeitSql(o),
       "select trim(to_char(((TRUNC((ZUZVON/60))* 100)+MOD(ZUZVON,60)),'0000')) Offen_Von "
       ",trim(to_char(((TRUNC((ZUZBIS/60))* 100)+MOD(ZUZBIS,60)),'0000')) Offen_Bis  from "
       "QVSYSTEM.QVS402ZUZ  where ZUZNUM=:b0"},
      {"35P cursor, all control areas", mgsst35p::CursorSql(o, "", false),
       "select distinct ZLSTRM Terminalname ,'001' Firma ,ZBRZBK Berechtigungsklasse "
       ",trim(to_char(ZLSLES,'09')) Leser ,trim(to_char(ZLSLES,'09')) WocheLeser ,ZBRZBK "
       "Wochenplan ,ZLSZKO Kontrollbereich ,ZBRZZZ Zeitzone ,coalesce (ZBRZTB,0) "
       "Zeitbuchung_erlaubt  from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR  "
       "where ZLSZKO=ZKONUM and ZLSZKO=ZBRZKO and (ZLSSTA is null or ZLSSTA not in (4,8)) and "
       "(ZKOSTA is null or ZKOSTA not in (4,8)) and (ZBRSTA is null or ZBRSTA not in (4,8))  order "
       "by Terminalname ,Firma ,Berechtigungsklasse ,Leser"},
      {"35P cursor, one control area", mgsst35p::CursorSql(o, "", true),
       "select distinct ZLSTRM Terminalname ,'001' Firma ,ZBRZBK Berechtigungsklasse "
       ",trim(to_char(ZLSLES,'09')) Leser ,trim(to_char(ZLSLES,'09')) WocheLeser ,ZBRZBK "
       "Wochenplan ,ZLSZKO Kontrollbereich ,ZBRZZZ Zeitzone ,coalesce (ZBRZTB,0) "
       "Zeitbuchung_erlaubt  from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR  "
       "where ZLSZKO=ZKONUM and ZLSZKO=ZBRZKO and (ZLSSTA is null or ZLSSTA not in (4,8)) and "
       "(ZKOSTA is null or ZKOSTA not in (4,8)) and (ZBRSTA is null or ZBRSTA not in (4,8)) and "
       "ZKONUM=:b0  order by Terminalname ,Firma ,Berechtigungsklasse ,Leser"},
      {"41P cursor, all control areas", mgsst41p::CursorSql(o, "", false),
       "select distinct ZLSTRM Terminalname ,'001' Firma ,ZBRZBK Zeitplan "
       ",trim(to_char(ZLSLES,'09')) Wochennummer ,ZBRZZZ Zeitzone ,BAKWTG Tagnr "
       ",trim(to_char(((TRUNC((ZUZVON/60),0)* 100)+MOD(ZUZVON,60)),'0000')) Uhrzeit_Von "
       ",trim(to_char(((TRUNC((ZUZBIS/60),0)* 100)+MOD(ZUZBIS,60)),'0000')) Uhrzeit_Bis  from "
       "QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR ,QVSYSTEM.QVS402ZUZ "
       ",QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and ZLSZKO=ZBRZKO and "
       "ZBRZZZ=ZUZNUM and ZKOKAL=KALNUM and ZBRTTP=KALTTP and KALDTM>=to_date(SYSDATE) and "
       "KALDTM<=to_date((SYSDATE+6)) and KALDTM=BAKDTM and (ZLSSTA is null or ZLSSTA not in (4,8)) "
       "and (ZKOSTA is null or ZKOSTA not in (4,8)) and (ZBRSTA is null or ZBRSTA not in (4,8)) "
       "and (ZUZSTA is null or ZUZSTA not in (4,8))  order by Terminalname ,Firma ,Zeitplan "
       ",Wochennummer ,Tagnr ,Uhrzeit_Von"},
      {"41P cursor, one control area", mgsst41p::CursorSql(o, "", true),
       "select distinct ZLSTRM Terminalname ,'001' Firma ,ZBRZBK Zeitplan "
       ",trim(to_char(ZLSLES,'09')) Wochennummer ,ZBRZZZ Zeitzone ,BAKWTG Tagnr "
       ",trim(to_char(((TRUNC((ZUZVON/60),0)* 100)+MOD(ZUZVON,60)),'0000')) Uhrzeit_Von "
       ",trim(to_char(((TRUNC((ZUZBIS/60),0)* 100)+MOD(ZUZBIS,60)),'0000')) Uhrzeit_Bis  from "
       "QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR ,QVSYSTEM.QVS402ZUZ "
       ",QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and ZLSZKO=ZBRZKO and "
       "ZBRZZZ=ZUZNUM and ZKOKAL=KALNUM and ZBRTTP=KALTTP and KALDTM>=to_date(SYSDATE) and "
       "KALDTM<=to_date((SYSDATE+6)) and KALDTM=BAKDTM and (ZLSSTA is null or ZLSSTA not in (4,8)) "
       "and (ZKOSTA is null or ZKOSTA not in (4,8)) and (ZBRSTA is null or ZBRSTA not in (4,8)) "
       "and (ZUZSTA is null or ZUZSTA not in (4,8)) and ZKONUM=:b0  order by Terminalname ,Firma "
       ",Zeitplan ,Wochennummer ,Tagnr ,Uhrzeit_Von"},
      // Download job.
      {"job rows", QvsAswDnlSql(),
       "select DnlKey ,DnlLfd ,DnlMnd ,DnlLiz ,DnlAsw ,DnlKze ,DnlKzu ,DnlKmp ,DnlBkl ,DnlSta "
       ",DnlErf  from QVSYSTEM.QvsAswDnl where DnlKey=:b0 order by DnlLfd"},
      {"job tenant schema", GetSchemaSql(),
       WithoutInto(
           "select MndSch into :b0:b1  from QVSYSTEM.Qvs112Mnd where (MndNum=:b2 and MndLiz=:b3)")},
      {"control areas of a class", ZKOzurBKLSql(),
       "select distinct zbrzko  from qvsystem.qvs404zbr where zbrzbk=:b0"},
      {"FTG cursor", ftg::CursorSql(o, t, false),
       "select distinct ZLSTRM ,to_char(KA2DTM,'YYYY') Jahr ,to_char(KA2DTM,'YYYYMMDD') Datum "
       ",TT2TXT ,TT2KRT ,KA2NUM ,KA2TTP ,TRMSPR  from M001.QVS133KA2 ,QVSYSTEM.QVS401zls "
       ",QVSYSTEM.QVS402zko ,M001.QVS132TT2 ,QVSYSTEM.QVS1140TRM  where ZLSZKO=ZKONUM and "
       "to_number(to_char(KA2DTM,'YYYY'))>=to_number(to_char(trunc(sysdate),'YYYY'))-1 and "
       "KA2TTP=TT2NUM and TT2FTG=1 and TRMNAM=ZLSTRM  order by ZLSTRM ,Datum ,KA2NUM"},
      {"FTG translation", ftg::TranslationSql(t),
       "select DI2TXT  from M001.QVS122DI2  where ((DI2KEY=:b0 and DI2FNA=:b1) and DI2SPR=:b2)"},
      {"MND cursor", mnd::CursorSql(o, "", false),
       "select distinct MNDLIZ Mnd_Lizenz ,MNDNUM Mnd_Nr ,MNDNA1 Mnd_Bezeichnung ,MNDSTA "
       "Mnd_Status ,to_char(MNDDAT,'yyyymmddhh24miss') Aenderungsdatum ,MNDERF Aenderung_durch  "
       "from QVSYSTEM.QVS112MND  order by Mnd_Nr"},
      {"IDN cursor, all badges", idstamm::CursorSql(o, t, false),
       "select distinct aswnum ,awvsto ,to_char(aswgvo,'yyyymmdd') ,to_char(aswgbi,'yyyymmdd') "
       ",aswpnr ,pnrnam ,pnrspr ,aswbkl ,aswpin ,awvcod ,aswgrp ,aswliz ,aswmnd ,aswatp ,aswaan "
       ",pnrmta ,pnrsal ,aswsta ,to_char(aswdat,'yyyymmddhh24miss') ,aswerf  from "
       "qvsystem.qvs301asw ,qvsystem.qvs113awv ,M001.qvs300pnr where (((((aswnum=awvnum and "
       "aswpnr=pnrnum) and aswmnd=:b0) and aswgvo<=trunc(sysdate)) and (aswgbi>=trunc(sysdate) or "
       "aswgbi is null )))"},
      {"IDN cursor, one badge", idstamm::CursorSql(o, t, true),
       "select distinct aswnum ,awvsto ,to_char(aswgvo,'yyyymmdd') ,to_char(aswgbi,'yyyymmdd') "
       ",aswpnr ,pnrnam ,pnrspr ,aswbkl ,aswpin ,awvcod ,aswgrp ,aswliz ,aswmnd ,aswatp ,aswaan "
       ",pnrmta ,pnrsal ,aswsta ,to_char(aswdat,'yyyymmddhh24miss') ,aswerf  from "
       "qvsystem.qvs301asw ,qvsystem.qvs113awv ,M001.qvs300pnr where (((((aswnum=awvnum and "
       "aswpnr=pnrnum) and aswmnd=:b0) and aswgvo<=trunc(sysdate)) and (aswgbi>=trunc(sysdate) or "
       "aswgbi is null )) and awvnum=:b1)"},
      {"IDN map flag", idstamm::BsvMapSql(o),
       WithoutInto("select  coalesce (BSVMAP,0) into :b0:b1  from Qvs310Bsv where ((BsvPnr=:b2 and "
                   "BsvGvo<=trunc(SYSDATE)) and (BsvGbi>=trunc(SYSDATE) or BsvGbi is null ))")},
      // The cost-centre lookup by product version: none below 5.4 (the update
      // file always has one), the cost centre alone up to 5.8, with the calendar
      // from 5.9.
      {"IDN cost centre (5.4 to 5.8; update file below 5.9)", idstamm::KstSql(),
       WithoutInto("select PstZuoKst into :b0:b1  from PERSONALSTAMM where PstPnrNum=:b2")},
      {"IDN cost centre and calendar (from 5.9)", idstamm::KstKalSql(),
       WithoutInto("select PstZuoKst ,PstBsvKal into :b0:b1,:b2:b3  from PERSONALSTAMM where "
                   "PstPnrNum=:b4")},
      {"BKL cursor, all badges", aswbkl::CursorSql(o, "", false),
       "select distinct BKLASW ,BKLBKL ,BKLLIZ ,BKLMND ,BKLSTM  from QVSYSTEM.QVS301BKL where "
       "(BKLGVO<=trunc(sysdate) and (BKLGBI>=trunc(sysdate) or BKLGBI is null )) order by "
       "BKLASW,BKLBKL"},
      {"BKL cursor, one badge", aswbkl::CursorSql(o, "", true),
       "select distinct BKLASW ,BKLBKL ,BKLLIZ ,BKLMND ,BKLSTM  from QVSYSTEM.QVS301BKL where "
       "((BKLASW=:b0 and BKLGVO<=trunc(sysdate)) and (BKLGBI>=trunc(sysdate) or BKLGBI is null )) "
       "order by BKLASW,BKLBKL"},
      {"KST cursor", kst::CursorSql(o, t, false),
       "select KstNum ,KstTxt ,KstErf ,KstApz  from M001.O1003KstStelle  where (KstSta is null or "
       "(KstSta<>4 and KstSta<>8))  order by KstNum"},
      // No order: badges come as Oracle returns them.
      {"SLD badge cursor", saldo::CursorSql(o, t, false),
       "select distinct ASWNUM ,AWVSTO ,ASWLIZ ,ASWMND ,ASWPNR  from QVSYSTEM.QVS301ASW "
       ",QVSYSTEM.QVS113AWV ,M001.QVS300PNR  where (((ASWNUM=AWVNUM and ASWPNR=PNRNUM) and "
       "ASWMND=:b0) and ((ASWGVO<=trunc(sysdate) and ASWGBI is null ) or (ASWGBI>=trunc(sysdate) "
       "and ASWGVO is null ) or (ASWGVO<=trunc(sysdate) and ASWGBI>=trunc(sysdate))))"},
      {"SLD holiday carry-over", UrlaubsvortraegeSql(o, t),
       "select COALESCE(urvvjr,0) ,COALESCE(urvgur,0) "
       ",COALESCE(urvgur,0)-COALESCE(urvvjr,0)+COALESCE(urvvtg,0)  from M001.qvs332urv  where "
       "urvpnr=:b0 and urvjhr=to_char(trunc(sysdate),'yyyy')"},
      {"SLD holiday days", UrlaubstageSql(o, t),
       "select utggut ,utgvtg ,utgrtg  from M001.qvs332utg  where utgpnr=:b0 and utgdtm=(select "
       "max(utgdtm)  from M001.qvs332utg  where utgpnr=:b1 and utgdtm<sysdate)"},
      {"SLD shift time off, day", SchichtfreizeitTagSql(o, t),
       "select sfzans ,sfzgen ,sfzrst ,sfzvpl ,sfzant  from M001.qvs332sfz  where "
       "sfzdtm=(trunc(sysdate)-1) and sfzpnr=:b0"},
      {"SLD shift time off, year", SchichtfreizeitJahrSql(o, t),
       "select sfvvtg  from M001.qvs332sfv  where sfvpnr=:b0 and "
       "sfvjhr=to_char((sysdate-1),'yyyy')"},
      {"SLD day balances", SaldenwerteSql(o, t),
       "select to_char(tgbdtm,'yyyymmdd') ,tgbsa1+tgbvt1 ,tgbsa2+tgbvt2 ,tgbsa3+tgbvt3 "
       ",tgbsa4+tgbvt4 ,tgbsa5+tgbvt5 ,tgbsa6+tgbvt6 ,tgbsa7+tgbvt7  from M001.qvs320tgb  where "
       "tgbztr=1 and tgbpnr=:b0 and tgbdtm=(select max(tgbdtm)  from M001.qvs320tgb  where "
       "tgbpnr=:b1 and tgbztr=1 and tgbdtm<trunc(sysdate))"},
      {"SLD traffic light", AmpelkontoSql(o, t),
       "select TagAkp  from M001.Qvs327Tag  where TagPnr=:b0 and TagTag=(select max(TagTag)  from "
       "M001.Qvs327Tag  where TagPnr=:b1 and TagTag<trunc(sysdate))"},
      // Ordered by badge and first day only, MDT by badge and day text only.
      {"MST cursor", mst::CursorSql(o, t, false),
       "select distinct COALESCE(ASWNUM, :b0 || '_' || PNRNUM) AswNum ,BVFGEN Status "
       ",to_char(BVFVON,'DD.MM.YYYY') || ' - ' || to_char(BVFBIS,'DD.MM.YYYY') VonBis ,FCDTXT "
       "FcdTxt ,' ' Statusbesch ,FCDKRT FcdKrt ,BVFKST BvfKst ,to_char(BVFVON,'yyyymmdd') Von "
       ",ZUOABT ZuoAbt ,to_char(BVFUH1,'HH24MI') BvfUh1 ,FCDNUM FcdNum from M001.QVS382BVF inner "
       "join M001.QVS131FCD on BVFFC1 = FCDNUM inner join M001.QVS300PNR on BVFPNR = PNRNUM inner "
       "join M001.QVS311ZUO on ZUOPNR = PNRNUM left join QVSYSTEM.QVS301ASW on ASWPNR = PNRNUM and "
       "ASWMND = :b1 and ASWGVO <= trunc(sysdate) and (ASWGBI is null or ASWGBI >= trunc(sysdate)) "
       "where BVFBIS >= last_day(add_months(CURRENT_DATE, -16)) + 1 and BVFGEN < 16 and FCDMAP = 1 "
       "and ZUOGVO <= BVFVON and (ZUOGBI is null or ZUOGBI >= BVFVON) order by 1, 8"},
      {"MDT cursor", mdt::CursorSql(o, t, false),
       "select distinct to_char(BAKDTM,'dd.mm.yyyy') Datum ,ASWNUM AswNum ,FCDTXT FcdTxt ,' ' "
       "Konstante ,BVFGEN BvfGen ,FCDKRT FcdKrt ,FCDNUM FcdNum from M001.QVS382BVF ,M001.QVS131FCD "
       ",QVSYSTEM.QVS301ASW ,QVSYSTEM.QVS133BAK where ASWGVO <= trunc(CURRENT_DATE) and (ASWGBI is "
       "null or ASWGBI >= trunc(CURRENT_DATE)) and ASWPNR = BVFPNR and ASWMND = :b0 and BVFGEN in "
       "(2, 3, 5, 7, 9, 10) and BVFBIS >= last_day(add_months(CURRENT_DATE, -16)) + 1 and BVFFC1 = "
       "FCDNUM and BAKDTM >= BVFVON and BAKDTM <= BVFBIS and FCDKRT is not null and FCDKRT > ' ' "
       "and exists (select 1 from M001.QVS329ZTG ,M001.QVS140AZV where ZTGPNR = BVFPNR and ZTGVON "
       "= BAKDTM and ZTGAZT = AZVNUM and AZVGVO <= ZTGVON and (AZVGBI is null or AZVGBI >= ZTGVON) "
       "and AZVSOL > 0) order by 2, 1"},
      {"FCD cursor", fcd::CursorSql(o, t, false),
       "select FcdNum ,FcdKrt ,FcdTxt ,FcdTyp ,FcdFcd  from M001.Qvs131Fcd  where FcdMap=1  order "
       "by FcdNum"},
  };
  // One loop serves the whole table, so a new statement or variant needs only a new entry above.
  // The cases are taken by reference, as each holds two long strings.
  for (const Case& c : cases) {
    // The comparison below sits on one source line for all cases, so without the trace a failure
    // would not say directly which statement it belongs to. The trace ends with each pass of the
    // loop.
    SCOPED_TRACE(c.name);
    // EXPECT and not ASSERT: a mismatch is recorded and the loop goes on, so one run lists every
    // statement that differs. That matters when a change in a shared piece of SQL touches several
    // texts at once, for example the status condition that the 20P, 35P and 41P cursors have in
    // common.
    EXPECT_EQ(c.actual, c.expected);
  }
}

}  // namespace
}  // namespace sstkez
