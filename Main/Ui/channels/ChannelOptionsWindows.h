#pragma once
// Puts the channels' options windows behind the import controller window's options button (order
// types 1 eBay, 3 Amazon Seller Central, 5 RomanCart, 8 osCommerce/CRE and 10 CubeCart). A
// program that shows that window calls it at start.
void InstallChannelOptionsWindows();
