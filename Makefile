# The two everyday commands: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: run test deps format-check build build-asan bench package screenshots clean

deps:
	./scripts/install-deps.sh

# The builds here treat every compiler warning as an error (ORLENZ_WERROR); a plain CMake build
# only reports them.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLENZ_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS)

# At start Orlenz asks the project's web site for the published version; ORLENZ_VERSION_URL
# overrides the address. `make run` points it at a closed port on this machine (the check then
# reports a connection error at once) unless you set it yourself.
ORLENZ_VERSION_URL ?= http://127.0.0.1:1/version

run: build
	ORLENZ_VERSION_URL='$(ORLENZ_VERSION_URL)' ./$(BUILD)/src/ui/orlenz

# Every C++ file under version control must follow .clang-format; the check names those that
# do not.
format-check: deps
	./scripts/check-format.sh

# The format check, the whole suite, then the engine's tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer. Widget tests run on the offscreen platform.
test: format-check build build-asan
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS) -L engine

# The sanitizer build is also the portable one (ORLENZ_PORTABLE): its engine is the code for any
# processor, without the x86-64 paths that $(BUILD) has, so make test tests both.
build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORLENZ_SANITIZE=ON -DORLENZ_ENGINE_ONLY=ON \
		-DORLENZ_PORTABLE=ON -DORLENZ_WERROR=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)

bench: build
	./$(BUILD)/bench/orlenz_bench
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/orlenz_ui_bench

# The Debian package orlenz_<version>_<arch>.deb in $(BUILD), made by CPack from the install rules.
package: build
	cmake --build $(BUILD) --target package

# The pictures of README.md and docs/user-guide.md, made from a real run of the main window
# under Xvfb.
screenshots: build
	cmake --build $(BUILD) -j$(JOBS) --target ui_screenshots designer_screenshots
	mkdir -p docs/images
	xvfb-run -a ./$(BUILD)/tests/ui/ui_screenshots docs/images
	xvfb-run -a ./$(BUILD)/tests/ui/designer_screenshots docs/images

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
