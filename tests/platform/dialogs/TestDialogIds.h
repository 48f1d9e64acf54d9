// Ids of the conformance cases' test dialog.
#pragma once

#define ZEL_IDD_TEST 900
#define ZEL_IDC_TEST_LABEL 1000
#define ZEL_IDC_TEST_NAME 1001
#define ZEL_IDC_TEST_REMEMBER 1002
#define ZEL_IDC_TEST_APPLY 1003
#define ZEL_IDC_TEST_RED 1010
#define ZEL_IDC_TEST_GREEN 1011
#define ZEL_IDC_TEST_BLUE 1012
#define ZEL_IDC_TEST_COLOURS 1020
