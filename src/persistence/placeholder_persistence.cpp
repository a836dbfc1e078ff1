namespace qm { void placeholder_persistence() {} }
