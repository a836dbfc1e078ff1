namespace qm { void placeholder_app_support() {} }
