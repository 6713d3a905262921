#pragma once
// Template and control ids of the channels' windows. The window classes include this file and
// their templates (ChannelsDialogTemplates.cpp) are read together with the same #define lines.
// Only #define lines and comments: the template reader understands no more.

// The options of one osCommerce/CRE import type
#define IDD_OSCOMMERCE_OPTIONS 217
#define IDC_OSCOPT_PAID_STATUS 5700
#define IDC_OSCOPT_TAX_MODEL 5701
#define IDC_OSCOPT_DATE_FORMAT 5702

// The options of one CubeCart import type
#define IDD_CUBECART_OPTIONS 218
#define IDC_CUBEOPT_SPLIT_VAT 5710
#define IDC_CUBEOPT_VAT_COUNTRIES 5711
#define IDC_CUBEOPT_DONT_SPLIT 5712
#define IDC_CUBEOPT_DONT_SPLIT_LOCATIONS 5713
#define IDC_CUBEOPT_QTY_ADJUST 5714

// The options of one eBay import type
#define IDD_EBAY_OPTIONS 282
#define IDC_EBAYOPT_SPLIT_VAT 5720
#define IDC_EBAYOPT_VAT_COUNTRIES 5721
#define IDC_EBAYOPT_DONT_SPLIT 5722
#define IDC_EBAYOPT_DONT_SPLIT_LOCATIONS 5723
#define IDC_EBAYOPT_CUSTOM_SKU 5724
#define IDC_EBAYOPT_CUSTOM_FIELD 5725
#define IDC_EBAYOPT_ADD_USER_ID 5726
#define IDC_EBAYOPT_STORE_CURRENCY 5727
#define IDC_EBAYOPT_STORE_CURRENCY_ID 5728
#define IDC_EBAYOPT_CHECK_QUOTES 5729

// A custom value column picked for a named field (the RomanCart options open it)
#define IDD_CUSTOM_NUMBER 208
#define IDC_CUSTNUM_LABEL 5730
#define IDC_CUSTNUM_NUMBER 5731

// The options of one Amazon Seller Central import type
#define IDD_AMAZONSC_OPTIONS 209
#define IDC_AMZOPT_CUSTOM_NUM 5740
#define IDC_AMZOPT_ADD_SHIPPING 5741
#define IDC_AMZOPT_ADDRESS_LINE3 5742
#define IDC_AMZOPT_SPLIT_VAT 5743
#define IDC_AMZOPT_VAT_COUNTRIES 5744
#define IDC_AMZOPT_NO_SPLIT 5745
#define IDC_AMZOPT_NO_SPLIT_LOCATIONS 5746
