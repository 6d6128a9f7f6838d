-- Badge master and authorisation classes: classes of the demo badges and the
-- product version that selects the cost-centre and calendar lookups.
INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ('5821-004-00', '05.90');

INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI)
  VALUES ('A1001', 'K1', 'L0001', '1', 'J', date('now', '-1 year'), NULL);
INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI)
  VALUES ('A1001', 'K2', 'L0001', '1', 'J', date('now', '-1 month'), date('now', '+1 year'));
INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI)
  VALUES ('A1002', 'K2', 'L0001', '1', 'N', date('now', '-1 year'), NULL);
INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI)
  VALUES ('A2001', 'K1', 'L0002', '2', 'J', date('now', '-1 year'), NULL);
-- Expired: not exported.
INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI)
  VALUES ('A2001', 'K3', 'L0002', '2', 'J', date('now', '-1 year'), date('now', '-1 day'));
