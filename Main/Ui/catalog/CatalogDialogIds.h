#pragma once
// Template and control ids of the catalog job's windows. The window classes include this file and
// their templates (CatalogDialogTemplates.cpp) are read together with the same #define lines.
// Only #define lines and comments: the template reader understands no more.

// Address formatting rules: a capitalise and an upper-case box per field and customer role
#define IDD_FORMAT_ADDRESS 137
#define IDC_FORMAT_TITLE 1700
#define IDC_FORMAT_EDIT_LISTS 1701
#define IDC_FORMAT_INCLUDE_ALL 1702
#define IDC_ADD1_DEL_CAP 1710
#define IDC_ADD1_DEL_UPPER 1711
#define IDC_ADD1_INV_CAP 1712
#define IDC_ADD1_INV_UPPER 1713
#define IDC_ADD2_DEL_CAP 1714
#define IDC_ADD2_DEL_UPPER 1715
#define IDC_ADD2_INV_CAP 1716
#define IDC_ADD2_INV_UPPER 1717
#define IDC_CITY_DEL_CAP 1718
#define IDC_CITY_DEL_UPPER 1719
#define IDC_CITY_INV_CAP 1720
#define IDC_CITY_INV_UPPER 1721
#define IDC_COUNTY_DEL_CAP 1722
#define IDC_COUNTY_DEL_UPPER 1723
#define IDC_COUNTY_INV_CAP 1724
#define IDC_COUNTY_INV_UPPER 1725
#define IDC_NAME_DEL_CAP 1726
#define IDC_NAME_DEL_UPPER 1727
#define IDC_NAME_INV_CAP 1728
#define IDC_NAME_INV_UPPER 1729
#define IDC_SALUTATION_DEL_CAP 1730
#define IDC_SALUTATION_DEL_UPPER 1731
#define IDC_SALUTATION_INV_CAP 1732
#define IDC_SALUTATION_INV_UPPER 1733
#define IDC_JOBTITLE_DEL_CAP 1734
#define IDC_JOBTITLE_DEL_UPPER 1735
#define IDC_JOBTITLE_INV_CAP 1736
#define IDC_JOBTITLE_INV_UPPER 1737
#define IDC_COMPANY_DEL_CAP 1738
#define IDC_COMPANY_DEL_UPPER 1739
#define IDC_COMPANY_INV_CAP 1740
#define IDC_COMPANY_INV_UPPER 1741
#define IDC_COUNTRY_DEL_CAP 1742
#define IDC_COUNTRY_DEL_UPPER 1743
#define IDC_COUNTRY_INV_CAP 1744
#define IDC_COUNTRY_INV_UPPER 1745
#define IDC_POSTCODE_DEL_CAP 1746
#define IDC_POSTCODE_DEL_UPPER 1747
#define IDC_POSTCODE_INV_CAP 1748
#define IDC_POSTCODE_INV_UPPER 1749
