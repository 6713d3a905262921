#pragma once
// Puts the channels' options windows behind the import controller window's options button (order
// types 1 eBay, 3 Amazon Seller Central, 4 PlayTrade, 5 RomanCart, 8 osCommerce/CRE, 10 CubeCart,
// 11 Interspire and 13 X-Cart). A program that shows that window calls it at start.
void InstallChannelOptionsWindows();
