-- Authorisation entries of the badges' classes, so that the demo download job
-- reaches control areas: K1 admits in ZK1 and ZK2, K2 in ZK2.
INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
  ('K1', 'ZK1', '1', 1, 1, 0),
  ('K1', 'ZK2', '2', 1, 1, 0),
  ('K2', 'ZK2', '3', 1, 0, 0);
