# The unit tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report fails the run.
SANITIZE_BUILD := $(BUILD)-sanitize
SANITIZE_SUITES := console_tests link_tests receiver_tests app_tests sim_tests

.PHONY: sanitize

sanitize:
	cmake -S . -B $(SANITIZE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DFRGCAT_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target $(SANITIZE_SUITES)
	cd $(SANITIZE_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -L '^(console|link|receiver|app|sim)$$'

CHECK_STEPS += sanitize
