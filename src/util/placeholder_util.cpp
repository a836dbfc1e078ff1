namespace qm { void placeholder_util() {} }
