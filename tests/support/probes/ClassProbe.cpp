// A program that links one layer and names none of its classes, for the
// registration tests: which classes it knows by name, and what a value
// serialised in another process comes back as here.
//
//   class_probe names NAME...   prints "NAME found" or "NAME missing" per line
//   class_probe read            reads one serialised value from standard
//                               input and prints its class, then
//                               "property=value" for each readable property

#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Reflection.hpp"
#include "platform/core/Serialization.hpp"

namespace {

int names(int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        std::cout << argv[i] << (platform::classByName(argv[i]) ? " found" : " missing") << '\n';
    return 0;
}

int read() {
    const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const std::vector<uint8_t> bytes(input.begin(), input.end());
    const platform::Value value = platform::deserialize(bytes);
    std::cout << platform::qualifiedClassName(value) << '\n';
    const platform::ClassRecord* record = platform::classOf(value);
    if (!record || !value.isInstance()) return 0;
    for (const platform::PropertyRecord* property : record->allProperties()) {
        const platform::Value v = property->get(*value.asInstance());
        if (v.isNumber() || v.isText() || v.isBoolean()) std::cout << property->name << '=' << v.toString() << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "names") return names(argc, argv);
        if (command == "read") return read();
    } catch (const std::exception& e) {
        std::cerr << "class_probe: " << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: class_probe names NAME... | class_probe read\n";
    return 2;
}
