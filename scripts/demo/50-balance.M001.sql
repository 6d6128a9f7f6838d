-- Demo tenant 1: balances of persons 1001 and 1002.
INSERT INTO QVS332URV (URVPNR, URVJHR, URVVJR, URVGUR, URVVTG)
  VALUES ('1001', strftime('%Y', 'now', 'localtime'), 4.5, 30, 0);
INSERT INTO QVS332URV (URVPNR, URVJHR, URVVJR, URVGUR, URVVTG)
  VALUES ('1002', strftime('%Y', 'now', 'localtime'), 0, 28, 1.5);

INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT, UTGVTG, UTGRTG)
  VALUES ('1001', date('now', 'localtime', '-7 days'), 20, 3, 11.5);
INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT, UTGVTG, UTGRTG)
  VALUES ('1002', date('now', 'localtime', '-2 days'), 12, 0, 17.5);

INSERT INTO QVS332SFZ (SFZPNR, SFZDTM, SFZANS, SFZGEN, SFZRST, SFZVPL, SFZANT)
  VALUES ('1001', date('now', 'localtime', '-1 day'), 6, 2, 4, 1, 0.5);
INSERT INTO QVS332SFV (SFVPNR, SFVJHR, SFVVTG)
  VALUES ('1001', strftime('%Y', 'now', 'localtime', '-1 day'), 1.5);

INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1, TGBSA2, TGBVT2, TGBSA3, TGBVT3,
                       TGBSA4, TGBVT4, TGBSA5, TGBVT5, TGBSA6, TGBVT6, TGBSA7, TGBVT7)
  VALUES ('1001', date('now', 'localtime', '-1 day'), 1, 125, 0, 2310, 15, -45, 0,
          480, 0, 0, 0, 90, 0, 0, 0);
INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1, TGBSA2, TGBVT2, TGBSA3, TGBVT3,
                       TGBSA4, TGBVT4, TGBSA5, TGBVT5, TGBSA6, TGBVT6, TGBSA7, TGBVT7)
  VALUES ('1002', date('now', 'localtime', '-3 days'), 1, -90, 0, -1200, 0, 30, 0,
          450, 0, 0, 0, 0, 0, 0, 0);

INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES ('1001', date('now', 'localtime', '-1 day'), 1);
INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES ('1002', date('now', 'localtime', '-3 days'), 3);
