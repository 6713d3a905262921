/*
 * Builds made-up shop orders by arithmetic on the order number and streams them out in the native
 * order file format. Fields come from remainders of the number, with no clock or random source,
 * and the order's place in the file decides nothing but the buyer's name. Orders are made one at a
 * time and handed straight to the writer, so a long file is never held here as a whole list.
 * Numbers must not be negative, because their remainders index the name and product tables.
 */
#include "tools/SampleOrders.h"

#include <cmath>
#include <string>

NativeFileOrder MakeSampleOrder(long number, long index) {
    static const char* const kFirstNames[] = {"Alice", "Bob", "Carol", "Dev", "Erin", "Farid", "Grace"};
    static const char* const kSurnames[] = {"Smith", "Jones", "Patel", "Taylor", "Evans", "Khan", "Wood"};
    static const char* const kProducts[] = {"Garden trowel", "Watering can", "Seed tray", "Plant label pack",
                                            "Twine reel",    "Kneeling pad", "Hand fork"};
    NativeFileOrder order;
    const std::string n = std::to_string(number);
    order.orderId = "VQ-" + n;
    order.salesNumber = n;
    order.paymentMethod = number % 2 ? "PayPal" : "Card";
    order.shippingMethod = number % 3 ? "Royal Mail 2nd Class" : "Courier";
    // The remainder by 60 gives the minutes, padded to two digits: 1025 leaves 5 and gives 09:05.
    order.orderDate =
        "14/12/2026 09:" + std::string(number % 60 < 10 ? "0" : "") + std::to_string(number % 60);
    // Most orders paid, every fifth still waiting for its payment, as a shop's own file would show.
    const bool paid = number % 5 != 0;
    order.paymentDate = paid ? order.orderDate : "";
    order.paymentStatus = paid ? 10 : 6;

    std::string buyer;
    // The first two buyers bring an apostrophe and UTF-8 letters whatever number the file starts
    // at. The others end in their own number, which keeps names unique: 1001 gives "Alice Taylor
    // 1001".
    if (index == 0)
        buyer = "Siobhan O'Brien";
    else if (index == 1)
        buyer = "Zo\xC3\xAB Bront\xC3\xAB";
    else
        buyer = std::string(kFirstNames[number % 7]) + " " + kSurnames[(number / 7) % 7] + " " + n;
    order.invoice.name = buyer;
    order.invoice.telephone = "01632 " + std::to_string(900000 + number % 100000);
    order.invoice.email = "buyer" + n + "@example.com";
    order.invoice.address1 = std::to_string(1 + number % 180) + " Station Road";
    order.invoice.address2 = "Flat " + std::to_string(1 + number % 12);
    order.invoice.county = "Kent";
    order.invoice.postCode =
        "CT" + std::to_string(1 + number % 20) + " " + std::to_string(number % 10) + "AB";
    order.invoice.country = "United Kingdom";
    order.delivery.name = "Receiver of " + n;
    order.delivery.address1 = std::to_string(2 + number % 90) + " Mill Lane";
    order.delivery.county = "Essex";
    order.delivery.postCode =
        "CM" + std::to_string(1 + number % 9) + " " + std::to_string(number % 10) + "XY";
    order.delivery.country = "United Kingdom";

    const int lines = 2 + static_cast<int>(number % 3);
    for (int i = 0; i < lines; ++i) {
        // At most four consecutive products out of seven, so no product comes twice in one order.
        // 1001 has four lines, GD-100 to GD-103.
        const long product = (number * 3 + i) % kSampleProducts;
        NativeFileLine line;
        line.itemId = "GD" + std::to_string(100 + product);
        line.title = kProducts[product];
        line.sku = "GD-" + std::to_string(100 + product);
        line.quantity = 1 + (number + i) % 3;
        line.price = 2.25 + product * 1.5;
        order.subTotal += line.quantity * line.price;
        order.lines.push_back(line);
    }
    order.subTotal = std::round(order.subTotal * 100) / 100;
    order.postage = number % 2 ? 3.95 : 2.50;
    order.grandTotal = order.subTotal + order.postage;
    // Their count has to stay equal to kSampleCustomValues, which the writer is given for the
    // whole file.
    order.customValues = {"Gift wrap " + std::string(number % 2 ? "yes" : "no"), "Note for " + n,
                          "Ref " + n + "-C"};
    return order;
}

void WriteSampleOrderFile(std::ostream& out, long count, long first) {
    CNativeOrderFileWriter writer(out, kSampleCustomValues, kSampleMoneySign);
    writer.WriteHeader();
    for (long i = 0; i < count; ++i)
        writer.WriteOrder(MakeSampleOrder(first + i, i));
}
