# Built-in secrets and the maker's web addresses. They are build settings with fixed defaults:
# the pass phrase, salt and IV key every file written by the program, so their defaults must
# never change once files exist (a golden test pins them).
set(KORVANLET_BUILTIN_PASSPHRASE "%#vt1yZzkknC}07-i!DzXo*?WmbQ" CACHE STRING "Program pass phrase (28 printable ASCII characters)")
set(KORVANLET_CIPHER_SALT "E2DA07620AC75BAB" CACHE STRING "Key-derivation salt, 8 bytes as hex")
set(KORVANLET_CIPHER_IV "37909BCA73600EAC" CACHE STRING "Cipher IV, 8 bytes as hex")
set(KORVANLET_TEST_PASSWORD "quorbelt" CACHE STRING "Password of the test database in test mode")
set(KORVANLET_UPLOAD_HASH_SALT "Co}Kd1vKNQGtM0T(I:T#_LV1qn<5IF+yt23=XNs0{@S~<B8F:9V5dY4XJ}~5n@wgC]aA)QTVqo1%=#8C}OLS*KV=_DD0fJ)=-+KLrl)?Xv3K!%3bph%DlFlhE&1{r(w[:#!/w_Q5S2i{O2)@jMP%6qDuC"
    CACHE STRING "Salt of the online-backup e-mail hash (153 printable ASCII characters)")
set(KORVANLET_SITE "https://korvanlet.example" CACHE STRING "Maker's web site")
set(KORVANLET_VERSION_URL "${KORVANLET_SITE}/version.html" CACHE STRING "Version file address")
set(KORVANLET_UPLOAD_URL "${KORVANLET_SITE}/upload.php" CACHE STRING "Online backup upload address")
set(KORVANLET_RESTORE_URL "${KORVANLET_SITE}/restore.php" CACHE STRING "Online backup restore page")
set(KORVANLET_FEEDBACK_URL "${KORVANLET_SITE}/feedback.html" CACHE STRING "Feedback page")
set(KORVANLET_HELP_URL "${KORVANLET_SITE}/help/" CACHE STRING "Online help")

configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildSettings.h.in
               ${PROJECT_BINARY_DIR}/generated/BuildSettings.h @ONLY)
