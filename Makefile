# The two everyday commands: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: run test deps build build-asan bench package clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/src/ui/orlenz

# The whole suite, then the engine's tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer. Widget tests run on the offscreen platform.
test: build build-asan
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS) -L engine

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORLENZ_SANITIZE=ON -DORLENZ_ENGINE_ONLY=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)

bench: build
	./$(BUILD)/bench/orlenz_bench

# The Debian package orlenz_<version>_<arch>.deb in $(BUILD), made by CPack from the install rules.
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
