# The two set-up commands: `make demo` and `make test`. Both install what is
# missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build test demo bench clean maps

deps:
	@./scripts/install-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

maps: build
	./scripts/demo-maps.sh

demo: build
	./scripts/demo.sh

bench: build
	$(BUILD)/kova_bench

clean:
	rm -rf $(BUILD)
