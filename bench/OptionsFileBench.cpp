// What an options file (".zvo") of 500 mappings costs to export and to import again, as the Options
// window's Export and Import do it. Prints seconds for each and their sum; the exit status says
// whether the round trip stayed under its target of one second and gave back what was written.
// Usage: bench_options_file [mappings, 1 to 500]
#include "BenchSupport.h"

#include "OrderProcessor/DeliveryOptionsFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double kTargetSeconds = 1.0;

// The values depend only on n, so equal counts build equal options. The differing moduli mix the
// settings: n = 6 gives TestType 2, DeliveryCheck and Memo true, StoreDelivery false,
// DeliveredAction 6 and NotDeliveredAction 1.
DeliveryOptions MakeOptions(int count) {
    DeliveryOptions options;
    options.Website = "https://tracking.courier.example/track?ref=[%ORD_NUM%]";
    options.Website2 = "https://parcels.courier.example/pod/[%CUSTOM_ENTERED21%]";
    for (int n = 1; n <= count; ++n) {
        MappingRecord mapping;
        // Names repeat every 30 mappings: n = 1 and n = 31 both say "after 2 days", so larger
        // counts carry duplicate names.
        mapping.Name.Format("Paid but not shipped after %d days", n % 30 + 1);
        mapping.TestType = n % 4;
        mapping.DeliveryCheck = n % 2 == 0;
        mapping.Memo = n % 3 == 0;
        mapping.StoreDelivery = n % 5 == 0;
        mapping.TestValue.Format("%d", n % 30 + 1);
        mapping.DeliveredAction = n % 7;
        mapping.DeliveredValue = "65535";
        mapping.NotDeliveredAction = n % 5;
        mapping.NotDeliveredValue = "Awaiting courier's O'Neill depot";
        options.Mappings.push_back(mapping);
    }
    return options;
}

// The steady clock never runs backwards, so a change of system time cannot distort an interval.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number becomes 0 in atoi and is turned down by the range check below.
    const int count = argc > 1 ? std::atoi(argv[1]) : kMaxDeliveryOptions;
    if (count < 1 || count > kMaxDeliveryOptions) {
        std::fprintf(stderr, "usage: %s [mappings, 1 to %d]\n", argv[0], kMaxDeliveryOptions);
        return 2;
    }
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;
    // Built before the clock starts, so the export time leaves out making the mappings.
    const DeliveryOptions written = MakeOptions(count);
    const CString path = (base + "/DeliveryOptions.zvo").c_str();

    auto start = std::chrono::steady_clock::now();
    const bool exported = WriteDeliveryOptionsFile(path, written);
    const double exportSeconds = SecondsSince(start);

    DeliveryOptions read;
    start = std::chrono::steady_clock::now();
    const DeliveryOptionsRead result = ReadDeliveryOptionsFile(path, read);
    const double importSeconds = SecondsSince(start);

    std::error_code ignored;
    // The size has to be taken before the folder goes. The error_code overloads report failure
    // without throwing, and removing the folder ahead of the check cleans up after a failed round
    // trip too.
    const auto bytes = std::filesystem::file_size(path.GetString(), ignored);
    std::filesystem::remove_all(base, ignored);
    if (!exported || result != DeliveryOptionsRead::Read || !(read == written)) {
        std::fprintf(stderr, "the options did not come back as written\n");
        return 1;
    }
    std::printf("%d mappings, %ju bytes\n", count, static_cast<uintmax_t>(bytes));
    std::printf("%-8s %10.3f s\n%-8s %10.3f s\n%-8s %10.3f s (target under %.1f s)\n", "export",
                exportSeconds, "import", importSeconds, "both", exportSeconds + importSeconds,
                kTargetSeconds);
    // Status 1 means either too slow or a failed round trip; 2 is kept for bad arguments or no
    // bench folder.
    return exportSeconds + importSeconds < kTargetSeconds ? 0 : 1;
}
